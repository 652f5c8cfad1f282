// The network file: the HTTP exchange with its redirections, the response headers, and
// reading bodies of known or unknown length, chunked bodies and interleaved metadata.
#include "Mixer/MixFileNet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Base64.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

namespace {
const uint32_t NETFILE_PIECE = 4096;   // the most one read takes from the socket
const uint32_t NETFILE_SKIP = 16384;   // the most one forward skip buffers
const int32_t NETFILE_EMPTY_LINES = 8;  // blank lines allowed before a chunk size

bool NetFileSeparator(char c) { return c == '/' || c == '\\'; }

// Decimal or hexadecimal digits to a 32-bit value; false for no digits or an overflow.
bool NetFileNumber(const char* text, int base, uint32_t* value) {
    // Parsing stops at the first character that is no digit, so "200 OK" in base 10 gives 200 and
    // "1A;x" in base 16 gives 26. On failure the value is left unwritten.
    text = MixStrSkipBlanks(text);
    uint64_t v = 0;
    int32_t digits = 0;
    for (;; ++text, ++digits) {
        char c = *text;
        int d = c >= '0' && c <= '9' ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
        if (d < 0) break;
        v = v * (uint64_t)base + (uint64_t)d;
        // Tested after each digit, so v is at most 32 bits wide before the next multiplication and
        // the 64-bit sum cannot wrap, however long the text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (!digits) return false;
    *value = (uint32_t)v;
    return true;
}

struct NetFileHeaderTag {
    const char* m_prefix;  // as the line begins
    int32_t m_type;
};
// ReadResponse cuts the tag name out of the prefix: "ice-" entries must end in a colon and a
// blank, "icy-" entries in a colon alone. A name must also fit its 32-character buffer with the
// terminator.
const NetFileHeaderTag NETFILE_HEADER_TAGS[] = {
    {"icy-br:", MIX_TAG_ICY},         {"icy-pub:", MIX_TAG_ICY},          {"icy-notice1:", MIX_TAG_ICY},
    {"icy-notice2:", MIX_TAG_ICY},    {"icy-name:", MIX_TAG_ICY},         {"icy-genre:", MIX_TAG_ICY},
    {"icy-url:", MIX_TAG_ICY},        {"icy-irc:", MIX_TAG_ICY},          {"icy-icq:", MIX_TAG_ICY},
    {"icy-aim:", MIX_TAG_ICY},        {"ice-bitrate: ", MIX_TAG_ICE},     {"ice-description: ", MIX_TAG_ICE},
    {"ice-public: ", MIX_TAG_ICE},    {"ice-name: ", MIX_TAG_ICE},        {"ice-genre: ", MIX_TAG_ICE},
    {"ice-url: ", MIX_TAG_ICE},       {"ice-irc: ", MIX_TAG_ICE},         {"ice-icq: ", MIX_TAG_ICE},
    {"ice-aim: ", MIX_TAG_ICE},       {"ice-audio-info: ", MIX_TAG_ICE},  {"ice-private: ", MIX_TAG_ICE},
};

bool NetFileStartsWith(const char* text, const char* prefix) { return MixStrCmpN(text, prefix, MixStrLen(prefix)) == 0; }
}  // namespace

MIX_RESULT MixUrlParse(const char* text, MixUrl* url) {
    if (!text || !url) return MIX_ERR_BAD_PARAM;
    // The zero fill also terminates the strings: each part is copied without a terminator, at most
    // 255 characters into 256.
    memset(url, 0, sizeof *url);
    static const struct {
        const char* m_name;
        int32_t m_scheme;
    } s_schemes[] = {{"http:", MIXURL_HTTP}, {"https:", MIXURL_HTTPS}, {"mms:", MIXURL_MMS}};
    const char* p = nullptr;
    for (const auto& s : s_schemes) {
        uint32_t n = MixStrLen(s.m_name);
        if (MixStrCmpNI(text, s.m_name, n) == 0 && NetFileSeparator(text[n]) && NetFileSeparator(text[n + 1])) {
            url->m_scheme = s.m_scheme;
            p = text + n + 2;
            break;
        }
    }
    if (!p) return MIX_ERR_BAD_PARAM;
    for (const char* c = p; *c; ++c)
        if ((unsigned char)*c < 0x20 || *c == 0x7F) return MIX_ERR_BAD_PARAM;
    const char* authorityEnd = p;
    while (*authorityEnd && !NetFileSeparator(*authorityEnd)) ++authorityEnd;
    // The last '@' before the path divides the authority, so "a@b@host" gives the credentials
    // "a@b" and the host "host".
    const char* at = nullptr;
    for (const char* c = p; c < authorityEnd; ++c)
        if (*c == '@') at = c;
    if (at) {
        if (at - p > 255) return MIX_ERR_BAD_PARAM;
        memcpy(url->m_credentials, p, (size_t)(at - p));
        p = at + 1;
    }
    const char* hostEnd = p;
    while (hostEnd < authorityEnd && *hostEnd != ':') ++hostEnd;
    if (hostEnd - p > 255) return MIX_ERR_BAD_PARAM;
    memcpy(url->m_host, p, (size_t)(hostEnd - p));
    for (const char* c = url->m_host; *c; ++c)
        if (*c == ' ') return MIX_ERR_BAD_PARAM;
    // The default holds for every scheme; m_portGiven tells an explicit ":80" from no port at all.
    url->m_port = 80;
    if (hostEnd < authorityEnd) {
        uint32_t port = 0;
        const char* digits = hostEnd + 1;
        if (digits == authorityEnd) return MIX_ERR_BAD_PARAM;
        for (const char* c = digits; c < authorityEnd; ++c) {
            if (*c < '0' || *c > '9') return MIX_ERR_BAD_PARAM;
            port = port * 10 + (uint32_t)(*c - '0');
            // Checked at each digit so that a long run of digits cannot wrap round to a valid
            // port. "65535" passes, "65536" fails, and so do an empty port and 0.
            if (port > 65535) return MIX_ERR_BAD_PARAM;
        }
        if (port == 0) return MIX_ERR_BAD_PARAM;
        url->m_port = (uint16_t)port;
        url->m_portGiven = true;
    }
    const char* path = authorityEnd;
    // Trailing blanks are dropped before the length check, so they do not count towards the 255
    // characters.
    size_t length = strlen(path);
    while (length && path[length - 1] == ' ') --length;
    if (length > 255) return MIX_ERR_BAD_PARAM;
    memcpy(url->m_path, path, length);
    for (char* c = url->m_path; *c; ++c)
        if (*c == '\\') *c = '/';
    return MIX_OK;
}

// Going back is impossible on a socket; KindSeek can only read its way forward.
MixFileNet::MixFileNet() { m_flags &= ~MIXFILE_SEEKABLE; }

MixFileNet::~MixFileNet() {
    // KindClose resets both members, so what it has already released is not released again here.
    NetClose(m_socket);
    MIX_FREE(m_metadata);
}

MIX_RESULT MixFileNet::GetTags(MixTagList** tags) {
    if (!tags) return MIX_ERR_BAD_PARAM;
    std::lock_guard<std::mutex> guard(m_tagLock);
    // The lock covers the merge because AddTag fills m_tags from the reading side. The caller gets
    // a pointer to a member, valid as long as this object and changed by the next GetTags.
    m_handover.Merge(&m_tags);
    *tags = &m_handover;
    return MIX_OK;
}

MIX_RESULT MixFileNet::AddTag(int32_t type, const char* name, const char* value, uint32_t length, bool unique) {
    std::lock_guard<std::mutex> guard(m_tagLock);
    return m_tags.Add(type, name, value, length, MIX_TAGDATA_STRING, unique);
}

MIX_RESULT MixFileNet::KindOpen(const void* name, uint32_t* rawLength) {
    *rawLength = MIXFILE_UNKNOWN_LENGTH;
    if (!name) return MIX_ERR_BAD_PARAM;
    char text[1024];
    if (m_flags.load() & MIXFILE_UNICODE) StrUnicodeToUtf8(text, (const char16_t*)name, sizeof text);
    else MixStrCatN((text[0] = 0, text), (const char*)name, sizeof text - 1);
    NetInit();
    MixUrl url;
    MIX_RESULT r = MixUrlParse(text, &url);
    if (r == MIX_OK && url.m_scheme == MIXURL_MMS) r = MIX_ERR_UNSUPPORTED;
    if (r == MIX_OK && url.m_scheme == MIXURL_HTTPS) {
        // Fetching it in the clear would send what the address protects (and any
        // credentials in it) to whoever listens: refused, with the reason in the log.
        LogMsgA(LOG_ERROR, "Mixer: %s is refused: network streams speak plain HTTP only", "an https address");
        r = MIX_ERR_UNSUPPORTED;
    }
    if (r == MIX_OK) {
        // The path of the first address is kept for the format hint below; redirections change url
        // but not m_url.
        MixStrCatN((m_url[0] = 0, m_url), url.m_path, sizeof m_url - 1);
        r = Exchange(&url);
    }
    // Wiped on success and failure alike, once the last request that could need the credentials
    // has been sent.
    memset(url.m_credentials, 0, sizeof url.m_credentials);
    // The name the file keeps is the address without its credentials.
    if ((m_flags.load() & MIXFILE_KEEP_NAME) && r == MIX_OK) {
        m_flags &= ~MIXFILE_KEEP_NAME;
        // Exchange has updated url in place, so the name is that of the server that answered. The
        // longest is 7 + 255 + 1 + 5 + 255 = 523 characters, which fits.
        char kept[600];
        snprintf(kept, sizeof kept, "http://%s:%u%s", url.m_host, (unsigned)url.m_port, url.m_path);
        m_name[0] = 0;
        MixStrCatN(m_name, kept, sizeof m_name - 1);
    }
    // The full address may still hold the credentials.
    memset(text, 0, sizeof text);
    if (r != MIX_OK) {
        NetClose(m_socket);
        m_socket = NET_NO_SOCKET;
        return r;
    }
    *rawLength = m_contentLength;
    // The hint follows the kind of server, or the address's ending for plain servers.
    if (m_serverKind != 1 && m_serverKind != 3) {
        m_formatHint = 4;
    } else {
        uint32_t n = MixStrLen(m_url);
        // The length test asks for something before the ending. With neither ending the hint stays
        // as it was, and ReadMetadata acts on that.
        if (n > 4 && MixStrCmpI(m_url + n - 4, ".ogg") == 0) m_formatHint = 3;
        if (n > 4 && MixStrCmpI(m_url + n - 4, ".mp3") == 0) m_formatHint = 4;
    }
    if (m_metaInterval) {
        // The first metadata block comes after one full interval of body bytes.
        m_metaCountdown = m_metaInterval;
        m_metadata = (char*)MIX_CALLOC(NETFILE_METADATA_BYTES);
        if (!m_metadata) {
            NetClose(m_socket);
            m_socket = NET_NO_SOCKET;
            return MIX_ERR_NO_MEMORY;
        }
    }
    return MIX_OK;
}

// Sends the request and follows redirections by rewriting url in place, with a new connection each
// time. On MIX_OK the socket stands at the body; on failure the socket is left for KindOpen to
// close.
MIX_RESULT MixFileNet::Exchange(MixUrl* url) {
    for (int32_t redirects = 0;; ++redirects) {
        MIX_RESULT r = NetConnect(url->m_host, url->m_port, &m_socket);
        if (r != MIX_OK) return r;
        char request[2048];
        int n = snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: %s\r\nUser-Agent: QMix/%d.%d\r\nIcy-MetaData:1\r\n",
                         url->m_path[0] ? url->m_path : "/", url->m_host, 22, 2);
        if (url->m_credentials[0]) {
            // Base64 turns 3 bytes into 4 characters: 255 bytes of credentials become 340, and the
            // 8 spare characters hold the terminator.
            char encoded[4 * 255 / 3 + 8];
            Base64Encode(MixStrLen(url->m_credentials), url->m_credentials, sizeof encoded, encoded);
            n += snprintf(request + n, sizeof request - (size_t)n, "Authorization: Basic %s\r\n", encoded);
            memset(encoded, 0, sizeof encoded);
        }
        // The size left is computed from n, so the sum must stay below 2048. With host and path at
        // 255 and encoded credentials at 340 characters it stays under 1100.
        n += snprintf(request + n, sizeof request - (size_t)n, "Connection: close\r\n\r\n");
        r = NetSend(m_socket, request, (uint32_t)n, nullptr);
        // The request carries the credentials in a form that is easily decoded, so it is wiped
        // before the result is looked at.
        memset(request, 0, sizeof request);
        if (r != MIX_OK) return r;
        char location[NETFILE_LINE_CHARS + 1];
        r = ReadResponse(location, sizeof location);
        if (r != MIX_OK || m_status == 200) return r;
        // The count starts at 0, so 16 redirections are followed and the 17th fails.
        if (redirects >= NETFILE_MAX_REDIRECTS) return MIX_ERR_HTTP;
        // A Location with a scheme of its own must be plain HTTP; one without is taken as
        // an address on this server or another.
        const char* colon = strstr(location, ":");
        // Both separators must follow the colon, so the colon of "host:8080/x" is not taken for
        // the end of a scheme.
        bool schemed = colon && colon > location && NetFileSeparator(colon[1]) && NetFileSeparator(colon[2]);
        char target[NETFILE_LINE_CHARS + 16];
        if (schemed) {
            MixUrl check;
            if (MixUrlParse(location, &check) != MIX_OK || check.m_scheme != MIXURL_HTTP) return MIX_ERR_HTTP;
            MixStrCopy(target, location);
        } else {
            snprintf(target, sizeof target, "http://%s", location);
        }
        MixUrl next;
        if (MixUrlParse(target, &next) != MIX_OK) return MIX_ERR_HTTP;
        if (next.m_host[0]) {
            // Credentials were given for the first server only.
            if (MixStrCmpI(next.m_host, url->m_host) != 0) memset(url->m_credentials, 0, sizeof url->m_credentials);
            // A new host brings its own port, 80 if it names none; the old server's port is not
            // carried over.
            MixStrCopy(url->m_host, next.m_host);
            url->m_port = next.m_port;
        } else if (next.m_portGiven) {
            url->m_port = next.m_port;
        }
        // A target without a path keeps the path already asked for.
        if (next.m_path[0]) MixStrCopy(url->m_path, next.m_path);
        NetClose(m_socket);
        // Reset at once, so that a failing connect does not leave KindOpen a handle that is
        // already closed.
        m_socket = NET_NO_SOCKET;
    }
}

MIX_RESULT MixFileNet::ReadResponse(char* location, uint32_t capacity) {
    if (!location || capacity == 0) return MIX_ERR_BAD_PARAM;
    location[0] = 0;
    char line[NETFILE_LINE_CHARS + 1];
    bool full = false;
    MIX_RESULT r = NetReadLine(m_socket, line, sizeof line, &full);
    if (r != MIX_OK) return r;
    const char* space = strchr(line, ' ');
    // The text before the first blank must match in full: "HTTP/1.1 200 OK" gives 8, "ICY 200 OK"
    // gives 3.
    size_t versionLength = space ? (size_t)(space - line) : 0;
    bool known = space && ((versionLength == 8 && (strncmp(line, "HTTP/1.0", 8) == 0 || strncmp(line, "HTTP/1.1", 8) == 0)) ||
                           (versionLength == 3 && strncmp(line, "ICY", 3) == 0));
    uint32_t status = 0;
    if (full || !known || !NetFileNumber(space + 1, 10, &status)) return MIX_ERR_BAD_PARAM;
    m_status = (int32_t)status;
    switch (status) {
    case 200: break;
    case 301: case 302: case 303: case 305: case 307:
        // Returns at the first Location and leaves the other headers unread, since Exchange drops
        // this connection anyway.
        for (int32_t lines = 0; lines < NETFILE_MAX_HEADER_LINES; ++lines) {
            r = NetReadLine(m_socket, line, sizeof line, &full);
            if (r != MIX_OK || full || !line[0]) return MIX_ERR_HTTP;
            if (NetFileStartsWith(line, "Location: ")) {
                const char* value = line + 10;
                if (!value[0] || MixStrLen(value) >= capacity) return MIX_ERR_HTTP;
                MixStrCopy(location, value);
                return MIX_OK;
            }
        }
        return MIX_ERR_HTTP;
    case 401: case 403: return MIX_ERR_HTTP_ACCESS;
    case 404: return MIX_ERR_FILE_NOT_FOUND;
    case 407: return MIX_ERR_HTTP_PROXY_AUTH;
    case 408: return MIX_ERR_HTTP_TIMEOUT;
    default: return status >= 500 && status <= 505 ? MIX_ERR_HTTP_SERVER : MIX_ERR_HTTP;
    }
    for (int32_t lines = 0;; ++lines) {
        // Tested before the read, so the blank line that ends the headers must be among the first
        // 256 lines.
        if (lines >= NETFILE_MAX_HEADER_LINES) return MIX_ERR_HTTP;
        if (NetReadLine(m_socket, line, sizeof line, &full) != MIX_OK || !line[0]) break;
        if (full) return MIX_ERR_HTTP;
        auto kind = [this](int32_t k) {
            // The first header that tells decides: after a Content-Length the kind stays 1, even
            // if "icy-" headers follow.
            if (m_serverKind == -1) m_serverKind = k;
        };
        if (NetFileStartsWith(line, "Content-Length:")) {
            uint32_t length = 0;
            // A length equal to the marker for an unknown length is refused, as the reads could
            // not tell the two apart.
            if (!NetFileNumber(line + 15, 10, &length) || length == MIXFILE_UNKNOWN_LENGTH) return MIX_ERR_HTTP;
            m_contentLength = length;
            kind(1);
        } else if (NetFileStartsWith(line, "Transfer-Encoding: chunked")) {
            m_chunked = true;
            kind(1);
        } else if (NetFileStartsWith(line, "icy-metaint:")) {
            uint32_t interval = 0;
            if (!NetFileNumber(line + 12, 10, &interval)) return MIX_ERR_HTTP;
            // An interval of 0 leaves metadata off, because the reads test this value before they
            // use the countdown.
            m_metaInterval = interval;
            kind(2);
        } else {
            for (const NetFileHeaderTag& tag : NETFILE_HEADER_TAGS) {
                if (!NetFileStartsWith(line, tag.m_prefix)) continue;
                char name[32] = {};
                uint32_t n = MixStrLen(tag.m_prefix);
                // Drops the colon, and for "ice-" the blank too: "ice-name: " is 10 characters and
                // yields the 8 of "ice-name". The zeroed buffer supplies the terminator.
                memcpy(name, tag.m_prefix, n - (tag.m_type == MIX_TAG_ICE ? 2 : 1));
                const char* value = MixStrSkipBlanks(line + n);
                r = AddTag(tag.m_type, name, value, MixStrLen(value), false);
                if (r != MIX_OK) return r;
                kind(tag.m_type == MIX_TAG_ICE ? 3 : 2);
                break;
            }
        }
    }
    return MIX_OK;
}

// Called by KindRead when the countdown reaches 0. Success must restart the countdown, or KindRead
// would loop on the same spot.
MIX_RESULT MixFileNet::ReadMetadata(bool makeTags) {
    // With these hints nothing is taken from the socket; only the countdown restarts.
    if (m_formatHint == 3 || m_formatHint == 0) {
        m_metaCountdown = m_metaInterval;
        return MIX_OK;
    }
    if (m_formatHint != 4 || !m_metadata) return MIX_ERR_BAD_PARAM;
    uint8_t length = 0;
    uint32_t got = 0;
    MIX_RESULT r = NetReceive(m_socket, &length, 1, &got);
    // No length byte means the stream broke off, so even a plain end of file is reported as a
    // socket error.
    if (got == 0) return r != MIX_OK && r != MIX_ERR_FILE_END ? r : MIX_ERR_NET_SOCKET;
    // Clearing all 4081 bytes keeps a zero after the longest block, 16 * 255 = 4080 bytes, for the
    // string searches below. It also removes the previous block, so an empty one makes no tags.
    memset(m_metadata, 0, NETFILE_METADATA_BYTES);
    uint32_t bytes = 16u * length;
    if (bytes) {
        r = NetReceive(m_socket, m_metadata, bytes, &got);
        if (r != MIX_OK) return r;
    }
    // Restarted before any tag is made, because the block is consumed even if its tags are skipped
    // or fail.
    m_metaCountdown = m_metaInterval;
    if (!makeTags) return MIX_OK;
    // "StreamTitle='Artist - Title';StreamUrl='...';": each value ends one character before
    // its ';' (the closing quote).
    auto value = [this](const char* key, const char** start, uint32_t* count) {
        const char* at = strstr(m_metadata, key);
        if (!at) return false;
        *start = at + MixStrLen(key);
        const char* end = strchr(*start, ';');
        // Without a ';' the value runs to the end of the block.
        if (!end) end = *start + MixStrLen(*start);
        else if (end > *start) --end;
        *count = (uint32_t)(end - *start);
        return true;
    };
    const char* start = nullptr;
    uint32_t count = 0;
    if (value("StreamTitle='", &start, &count)) {
        const char* dash = nullptr;
        // The first " - " splits the title: in "Artist - Title" it is at 6, so ARTIST gets 6
        // characters and TITLE the 14 - 9 = 5 after it. Without one, the whole text becomes ARTIST
        // and TITLE is not set. Adding to i avoids an unsigned underflow when count is below 3.
        for (uint32_t i = 0; i + 3 <= count && !dash; ++i)
            if (start[i] == ' ' && start[i + 1] == '-' && start[i + 2] == ' ') dash = start + i;
        r = AddTag(MIX_TAG_ICY, "ARTIST", start, dash ? (uint32_t)(dash - start) : count, true);
        if (r == MIX_OK && dash) r = AddTag(MIX_TAG_ICY, "TITLE", dash + 3, count - (uint32_t)(dash + 3 - start), true);
        if (r != MIX_OK) return r;
    }
    if (value("StreamUrl='", &start, &count)) return AddTag(MIX_TAG_ICY, "StreamUrl", start, count, true);
    return MIX_OK;
}

// Reads one piece at most, cut to the nearest of several bounds: chunk end, metadata block, body
// end and piece size. A short count with MIX_OK is therefore normal, and the caller asks again for
// the rest.
MIX_RESULT MixFileNet::KindRead(void* buffer, uint32_t bytes, uint32_t* read) {
    if (read) *read = 0;
    for (;;) {
        if (m_chunked && m_chunkRemaining == 0) {
            char line[64];
            bool full = false;
            int32_t blank = 0;
            for (;;) {
                MIX_RESULT r = NetReadLine(m_socket, line, sizeof line, &full);
                if (r != MIX_OK) return r;
                if (line[0]) break;
                // The line break that closes the previous chunk's data reads as a blank line, so
                // some must be passed over; the eighth in a row ends the stream.
                if (++blank >= NETFILE_EMPTY_LINES) return MIX_ERR_FILE_END;
            }
            uint32_t size = 0;
            // Size 0 marks the last chunk; a size line that cannot be read ends the stream in the
            // same way.
            if (full || !NetFileNumber(line, 16, &size) || size == 0) return MIX_ERR_FILE_END;
            m_chunkRemaining = size;
        }
        if (m_chunked && bytes == 0) return MIX_ERR_FILE_END;
        if (m_chunked && bytes > m_chunkRemaining) bytes = m_chunkRemaining;
        if (m_metaInterval && m_metaCountdown == 0) {
            MIX_RESULT r = ReadMetadata(!m_skipping);
            if (r != MIX_OK) return r;
            // Back to the top so that the chunk state is tested again before the body is read; the
            // restarted countdown lets the loop end.
            continue;
        }
        break;
    }
    // A read stops where the next block starts. With an interval of 8000, two requests for 4096
    // bring at most 4096 and then 3904, and the third begins with the metadata.
    if (m_metaInterval && bytes > m_metaCountdown) bytes = m_metaCountdown;
    uint32_t length = m_contentLength;
    if (length != MIXFILE_UNKNOWN_LENGTH) {
        if (m_received >= length) return MIX_ERR_FILE_END;
        if (bytes > length - m_received) bytes = length - m_received;
    }
    if (bytes > NETFILE_PIECE) bytes = NETFILE_PIECE;
    // Each bound above is nonzero by now, so this is reached only when the caller asked for
    // nothing.
    if (bytes == 0) return MIX_OK;
    uint32_t got = 0;
    MIX_RESULT r = NetReceive(m_socket, buffer, bytes, &got);
    // The counters follow the bytes that came, whatever the result, so they stay in step with the
    // socket. m_received counts body bytes only, without chunk sizes or metadata.
    m_received += got;
    if (m_metaInterval) m_metaCountdown -= got;
    if (m_chunked) m_chunkRemaining -= got;
    if (read) *read = got;
    return r;
}

// Skips by reading and discarding. A failed skip does not go back: the bytes already read are gone
// and m_received stays where the stream broke off.
MIX_RESULT MixFileNet::KindSeek(uint32_t position) {
    if (position < m_received) return MIX_ERR_FILE_SEEK;
    if (position == m_received) return MIX_OK;
    uint32_t distance = position - m_received;
    // The distance is at least 1 here, so the buffer is not empty.
    uint32_t size = distance < NETFILE_SKIP ? distance : NETFILE_SKIP;
    uint8_t* scratch = (uint8_t*)MIX_ALLOC(size);
    if (!scratch) return MIX_ERR_NO_MEMORY;
    MIX_RESULT result = MIX_OK;
    // Skipping reads as a read does (chunks and metadata blocks are followed), only the
    // metadata passed over makes no tags.
    m_skipping = true;
    while (m_received < position) {
        // Asks for no more than the rest of the way, so the skip cannot overshoot. KindRead brings
        // at most 4096 at a time, so a skip of 39000 bytes takes at least 10 rounds.
        uint32_t want = position - m_received < size ? position - m_received : size;
        uint32_t got = 0;
        KindRead(scratch, want, &got);
        // Progress decides, not the result code: a read that brought bytes counts, and one that
        // brought none ends the skip.
        if (got == 0) {
            result = MIX_ERR_FILE_SEEK;
            break;
        }
    }
    m_skipping = false;
    MIX_FREE(scratch);
    return result;
}

// Leaves m_socket set: the handle is still to be released by KindClose.
MIX_RESULT MixFileNet::KindCancel() { return NetShutdownSocket(m_socket); }

MIX_RESULT MixFileNet::KindClose() {
    NetClose(m_socket);
    // Both members go back to their empty values, which the destructor relies on when it releases
    // them again.
    m_socket = NET_NO_SOCKET;
    MIX_FREE(m_metadata);
    m_metadata = nullptr;
    return MIX_OK;
}

}  // namespace IMixer
