// Network streams: a file read over plain HTTP/1.1 (one GET with optional Basic
// credentials, up to 16 redirections, bodies of known or unknown length or chunked), with
// the internet-radio conventions: "icy-" and "ice-" headers become tags, and metadata
// blocks interleaved every "icy-metaint" bytes deliver the stream title as the "ARTIST"
// and "TITLE" tags. The file only skips forward. Opened on the creating thread; read on
// its dedicated file thread; GetTags hands the tags over to the reading thread.
// Not done here: TLS. An "https" address is refused rather than fetched in the clear, and
// a redirection to any scheme but "http" fails the open.
#pragma once

#include <cstdint>
#include <mutex>

#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixNet.h"

namespace IMixer {

// The parts of a stream address. Host and path fit 255 characters; the credentials are
// the "user:password" text before "@", kept only until the request is written.
struct MixUrl {
    int32_t m_scheme;  // MIXURL_*
    char m_host[256];
    char m_path[256];
    char m_credentials[256];
    uint16_t m_port;
    bool m_portGiven;
};
enum : int32_t { MIXURL_HTTP = 0, MIXURL_HTTPS = 1, MIXURL_MMS = 2, MIXURL_OTHER = 3, MIXURL_SCHEME_COUNT = 4 };

// Splits an address ("scheme://[user:password@]host[:port][/path]", the separators may be
// backslashes). MIX_ERR_BAD_PARAM for an unknown scheme, a bad port, parts over 255
// characters, or control characters (they would change the request's lines).
MIX_RESULT MixUrlParse(const char* text, MixUrl* url);

// Limits on what a server may send before the body: a longer line or more lines fail
// the open with MIX_ERR_HTTP.
constexpr uint32_t NETFILE_LINE_CHARS = 8190;
constexpr int32_t NETFILE_MAX_HEADER_LINES = 256;
constexpr int32_t NETFILE_MAX_REDIRECTS = 16;
constexpr uint32_t NETFILE_METADATA_BYTES = 255 * 16 + 1;  // a length byte counts 16 bytes

class MixFileNet : public MixFile {
public:
    MixFileNet();
    ~MixFileNet() override;

    // Tags that came since the last call move to a list only the reading thread touches.
    MIX_RESULT GetTags(MixTagList** tags) override;
    MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) override;
    MIX_RESULT KindClose() override;
    MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    MIX_RESULT KindSeek(uint32_t position) override;
    // Ends the connection's reads, so a file thread waiting on the server returns.
    MIX_RESULT KindCancel() override;

    // Reads the status line and headers of the response on m_socket. 200: MIX_OK. A
    // redirection: MIX_OK with m_status set and its Location value in `location` (an empty
    // Location or none is MIX_ERR_HTTP). Other statuses map to their result codes.
    MIX_RESULT ReadResponse(char* location, uint32_t capacity);

    int32_t m_socket = NET_NO_SOCKET;
    int32_t m_serverKind = -1;  // 1 plain HTTP, 2 "icy-" headers, 3 "ice-" headers
    uint32_t m_received = 0;
    int32_t m_status = 0;
    uint32_t m_metaInterval = 0;
    uint32_t m_metaCountdown = 0;
    char* m_metadata = nullptr;
    int32_t m_formatHint = 0;  // 0 none, 3 Ogg, 4 MP3
    bool m_chunked = false;
    uint32_t m_chunkRemaining = 0;
    uint32_t m_contentLength = MIXFILE_UNKNOWN_LENGTH;
    bool m_skipping = false;  // metadata passed over by a forward skip makes no tags

private:
    MIX_RESULT Exchange(MixUrl* url);
    MIX_RESULT ReadMetadata(bool makeTags);
    MIX_RESULT AddTag(int32_t type, const char* name, const char* value, uint32_t length, bool unique);

    std::mutex m_tagLock;  // m_tags: written by the reading thread, handed over by GetTags
    MixTagList m_tags;
    MixTagList m_handover;
    char m_url[256] = {};
};

}  // namespace IMixer
