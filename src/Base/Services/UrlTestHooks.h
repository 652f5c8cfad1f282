// Test knob of the URL module.
#pragma once

// The program UrlOpenA starts in place of "xdg-open", with the address as its one argument
// (null restores "xdg-open"). The text must outlive its use.
void UrlTestSetOpener(const char* program);
