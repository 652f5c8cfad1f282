// The chat log's rewriting of a line's display text before it is laid out: the player's part
// (after the first "<quote>") is cut into quoted runs, well-formed template codes in it become
// links, and the chat filter masks what the line shows. The text stays marked up only where
// the program wrote the markup: every character that came with the line is inside a quoted
// run. No state: interactive thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A template link of a line: its three anchors share the link id.
struct GmChatLogLink {
    uint32_t linkId;  // from GM_CHAT_LOG_FIRST_TEMPLATE_LINK up
    std::u16string code;
    std::u16string name;  // filtered
    uint32_t templateType;
};

// What the rewriting asks of the world around it.
struct GmChatLogTextHooks {
    // The template type of a code, or a value of ACCOUNT_TEMPLATE_TYPES or more when the code
    // is no valid template.
    uint32_t (*templateType)(const char16_t* code);
    // The chat filter at the player's level: masks in place (length unchanged) or empties a
    // suppressed text.
    void (*filter)(char16_t* text, uint32_t level);
    // The decoded disclaimer of a template type (empty until decoded).
    std::u16string (*disclaimer)(uint32_t templateType, void* context);
    void* context;
    uint32_t filterLevel;
};

// Cuts the part after the first "<quote>" into quoted runs: for comm type 11 at every "<p>"
// (which is dropped), otherwise as one run. A text without "<quote>" is left alone.
void GmChatLogSplitParagraphs(std::u16string* text, uint32_t commType);

// Turns each "[name;code]" with a valid template code into links (none for comm types 3 and
// 12), quotes the rest of the player's part and runs the filter over the characters the
// line shows, never over the program's tags. Returns the links in order. A text without
// "<quote>" is left alone (no links, no filtering).
std::vector<GmChatLogLink> GmChatLogMarkLinks(std::u16string* text, uint32_t commType, const GmChatLogTextHooks& hooks);

// Runs the filter over the characters a marked-up text shows (outside tags, and everything
// inside quoted runs) as one text, writing back what it masks; a suppressed text empties the
// whole. Tags and the run counts never change.
void GmChatLogFilterShown(std::u16string* text, const GmChatLogTextHooks& hooks);

constexpr uint32_t GM_CHAT_LOG_SPEAKER_LINK = 1;
constexpr uint32_t GM_CHAT_LOG_FIRST_TEMPLATE_LINK = 2;
