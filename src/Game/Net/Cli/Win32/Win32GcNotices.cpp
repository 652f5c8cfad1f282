// Authored data: the notices file written beside the executable. It names the outside
// libraries the program links and that the system's packages provide; the full terms of
// each are in /usr/share/doc/<package>/copyright of the system.
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"

extern const char GC_NOTICES_TEXT[] = R"(# Third-party licenses

Torvane uses the following libraries. They are not part of Torvane and are not shipped
with it: the operating system's packages provide them, under their own licenses. The full
copyright and license text of each is in `/usr/share/doc/<package>/copyright`.

## SDL2 (package libsdl2-2.0-0)

Simple DirectMedia Layer, Copyright (C) 1997-2021 Sam Lantinga

This software is provided 'as-is', without any express or implied warranty. In no event
will the authors be held liable for any damages arising from the use of this software.

Permission is granted to anyone to use this software for any purpose, including
commercial applications, and to alter it and redistribute it freely, subject to the
following restrictions:

1. The origin of this software must not be misrepresented; you must not claim that you
   wrote the original software. If you use this software in a product, an acknowledgment
   in the product documentation would be appreciated but is not required.
2. Altered source versions must be plainly marked as such, and must not be misrepresented
   as being the original software.
3. This notice may not be removed or altered from any source distribution.

## libcurl (package libcurl4)

Copyright (c) 1997 - 2022, Daniel Stenberg, <daniel@haxx.se>, and many contributors.
All rights reserved.

Permission to use, copy, modify, and distribute this software for any purpose with or
without fee is hereby granted, provided that the above copyright notice and this
permission notice appear in all copies.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED,
INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR
PURPOSE AND NONINFRINGEMENT OF THIRD PARTY RIGHTS. IN NO EVENT SHALL THE AUTHORS OR
COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION
OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR
THE USE OR OTHER DEALINGS IN THE SOFTWARE.

Except as contained in this notice, the name of a copyright holder shall not be used in
advertising or otherwise to promote the sale, use or other dealings in this Software
without prior written authorization of the copyright holder.

## OpenSSL (package libssl3)

Copyright 1995-2020 The OpenSSL Project Authors. Licensed under the Apache License,
Version 2.0 (the "License"); you may not use this library except in compliance with the
License. You may obtain a copy of the License at https://www.apache.org/licenses/LICENSE-2.0
(on Debian systems also in `/usr/share/common-licenses/Apache-2.0`). Unless required by
applicable law or agreed to in writing, software distributed under the License is
distributed on an "AS IS" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either
express or implied.

## libsecret (package libsecret-1-0) and GLib (package libglib2.0-0)

libsecret: Copyright Collabora Ltd and Red Hat Inc.
GLib: Copyright the GLib authors.

These libraries are free software: you can redistribute them and/or modify them under the
terms of the GNU Lesser General Public License as published by the Free Software
Foundation, either version 2.1 of the License, or (at your option) any later version
(on Debian systems in `/usr/share/common-licenses/LGPL-2.1`). They are distributed in the
hope that they will be useful, but WITHOUT ANY WARRANTY; without even the implied warranty
of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. Torvane links them dynamically;
their source is available from the Debian archive.
)";
