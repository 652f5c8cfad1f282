/*
 * Checks the portal's XML reader on short texts: finding elements under a Reply root, decoding and
 * escaping entities, and behaviour on cut input. Finding an element yields its raw text with a
 * length, and decoding is a separate step, so the two are tested apart. Both the search and the
 * alias walk need a closed root, and without one they report nothing.
 */
#include "Game/Net/Cli/GcPortalWebXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Game/Net/Cli/GcPortalWeb.h"

namespace {

// The texts found for the names, "-" for none; "!" when the root was refused.
std::vector<std::string> Find(const std::string& xml, std::vector<const char*> names) {
    std::vector<PortalXmlParam> params;
    // The results keep the order of the names, and a null text marks a name as not found yet.
    for (const char* name : names) params.push_back({name, nullptr, 0});
    bool read = PortalXmlFindElements(xml.data(), (uint32_t)xml.size(), params.data(), (uint32_t)params.size());
    std::vector<std::string> texts;
    for (const PortalXmlParam& p : params) {
        if (!read) {
            // A refused root must leave the texts null even where a matching child was present.
            EXPECT_EQ(p.text, nullptr);
        }
        // An element without content has a text of length 0, not a null one, so it gives "" while
        // a missing element gives "-".
        texts.push_back(!read ? "!" : p.text ? std::string(p.text, p.chars) : "-");
    }
    return texts;
}

struct FindCase {
    const char* what;
    const char* xml;
    std::vector<std::string> want;  // for Session, UserId
};
// The root matches in any case but its children only exactly. A missing end tag matters by place:
// an unclosed root refuses the whole reply, while an unclosed child only ends the walk, and the
// UserId read before it is kept.
const FindCase FIND_CASES[] = {
    {"plain", "<Reply><Session>s</Session><UserId>u</UserId></Reply>", {"s", "u"}},
    {"root in any case, blanks and attributes",
     "<REPLY a=\"1\">\r\n\t<Session x='y'>s</Session >\n</REPLY>",
     {"s", "-"}},
    {"the last of the same name wins", "<Reply><Session>1</Session><Session>2</Session></Reply>", {"2", "-"}},
    {"children compare with case", "<Reply><session>s</session></Reply>", {"-", "-"}},
    {"grandchildren do not count", "<Reply><A><Session>deep</Session></A></Reply>", {"-", "-"}},
    {"nested same names find their own end",
     "<Reply><Session><Session>in</Session></Session><UserId>u</UserId></Reply>",
     {"<Session>in</Session>", "u"}},
    {"texts stay raw", "<Reply><Session>a&amp;b</Session></Reply>", {"a&amp;b", "-"}},
    {"an empty element", "<Reply><Session/><UserId></UserId></Reply>", {"", ""}},
    {"declaration and comment",
     "<?xml version=\"1.0\"?><!-- <Reply> --><Reply><Session>s</Session></Reply>",
     {"s", "-"}},
    {"another root", "<Error><Session>s</Session></Error>", {"!", "!"}},
    {"a longer root name", "<Replies><Session>s</Session></Replies>", {"!", "!"}},
    {"no elements", "just text", {"!", "!"}},
    {"root not closed", "<Reply><Session>s</Session>", {"!", "!"}},
    {"a child not closed ends the walk", "<Reply><UserId>u</UserId><Session>s</Reply>", {"-", "u"}},
};

TEST(GcPortalWebXml, FindsTheLastChildOfEachNameUnderAReplyRoot) {
    for (const FindCase& c : FIND_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Find(c.xml, {"Session", "UserId"}), c.want);
    }
}

TEST(GcPortalWebXml, EveryTruncationOfAReplyIsReadWithoutFault) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Reply><!-- c --><Session a=\"x\">s&lt;1</Session>\n<UserId>u</UserId><Row>"
        "<Alias>A</Alias></Row><Empty/></Reply>\n";
    const size_t whole = xml.rfind('>') + 1;  // the root closes only here
    // Stops one short of the root's final bracket, so even the longest cut has an open root and
    // must be refused. At length 0 the vector's data may be null, which the reader has to accept.
    for (size_t length = 0; length < whole; ++length) {
        SCOPED_TRACE(length);
        // An exact copy, so a read past the end shows under the address sanitizer.
        std::vector<char> cut(xml.begin(), xml.begin() + (long)length);
        PortalXmlParam params[] = {{"Session", nullptr, 0}, {"UserId", nullptr, 0}};
        bool read = PortalXmlFindElements(cut.data(), (uint32_t)length, params, 2);
        EXPECT_FALSE(read);
        PortalWebError error{};
        EXPECT_FALSE(PortalXmlReadError(cut.data(), (uint32_t)length, &error));
        uint32_t aliases = 0;
        PortalXmlForEachAlias(
            cut.data(), (uint32_t)length, [](void* n, const char*, uint32_t) { ++*(uint32_t*)n; }, &aliases);
        // Longer cuts hold the complete row with its alias, yet none may be reported while the
        // root is open.
        EXPECT_EQ(aliases, 0u);
    }
}

TEST(GcPortalWebXml, EntitiesDecodeAndEscapeBothWays) {
    // The unknown entity and the last one, which lacks its semicolon, must pass through unchanged.
    const std::string raw = "a&amp;b&lt;c&gt;d&quot;e&apos;f&unknown;&amp";
    char out[64];
    EXPECT_TRUE(PortalXmlDecode(raw.data(), (uint32_t)raw.size(), out, sizeof(out)));
    EXPECT_STREQ(out, "a&b<c>d\"e'f&unknown;&amp");

    // Room for three characters and the terminator. The result is cut to "a&b" and still
    // terminated, and false reports the cut.
    char small[4];
    EXPECT_FALSE(PortalXmlDecode(raw.data(), (uint32_t)raw.size(), small, sizeof(small)));
    EXPECT_STREQ(small, "a&b");

    Array<char> escaped;
    PortalXmlAppendEscaped(&escaped, "x&<>\"'y");
    // The second call continues the same text, so the terminator left by the first must not stay
    // in the middle.
    PortalXmlAppendEscaped(&escaped, "&");
    EXPECT_STREQ(escaped.Ptr(), "x&amp;&lt;&gt;&quot;&apos;y&amp;");
    // Count includes the terminator. The 8 characters put in, seven and then one, came out as 32,
    // which the computed size has to cover.
    EXPECT_LE(escaped.Count() - 1, PortalXmlEscapedSize(8));

    // What was escaped decodes back.
    char back[64];
    EXPECT_TRUE(PortalXmlDecode(escaped.Ptr(), escaped.Count() - 1, back, sizeof(back)));
    EXPECT_STREQ(back, "x&<>\"'y&");
}

TEST(GcPortalWebXmlDeathTest, ANullNameIsFatal) {
    // The null stands in the second entry, so a check of the first one alone would not catch it.
    PortalXmlParam params[] = {{"Session", nullptr, 0}, {nullptr, nullptr, 0}};
    EXPECT_DEATH(PortalXmlFindElements("<Reply/>", 8, params, 2), "Assertion: params\\[i\\].name\n");
}

}  // namespace
