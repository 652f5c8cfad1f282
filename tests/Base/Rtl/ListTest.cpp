#include "Base/Rtl/List.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Node {
    char name;
    CLink link;
    CLink other;  // a second list the node can be in at the same time
};

// A node type that is not standard layout: its link lies in a derived class.
class CBase {
public:
    virtual ~CBase() = default;
    int m_base = 0;
};
class CDerivedNode : public CBase {
public:
    char m_name = 0;
    CLink m_link;
};

// The names of the nodes front to back, then a '|' and back to front.
template <typename T>
std::string Walk(const List<T>& list) {
    std::string out;
    for (T* n = list.Head(); n; n = list.Next(n)) out += n->name;
    out += '|';
    for (T* n = list.Tail(); n; n = list.Prev(n)) out += n->name;
    return out;
}

}  // namespace

TEST(List, LinksAfterAndBeforeWithNullAsEitherEnd) {
    struct Case {
        int linkType;
        int existing;  // index into the nodes, -1 for null
        const char* want;
    };
    // Each case starts from the list "abc" and links node 'x'.
    constexpr Case CASES[] = {
        {LIST_LINK_AFTER, -1, "xabc|cbax"},   // after the terminator: first
        {LIST_LINK_BEFORE, -1, "abcx|xcba"},  // before the terminator: last
        {LIST_LINK_AFTER, 0, "axbc|cbxa"},   {LIST_LINK_BEFORE, 0, "xabc|cbax"},
        {LIST_LINK_AFTER, 2, "abcx|xcba"},   {LIST_LINK_BEFORE, 2, "abxc|cxba"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.linkType << " " << c.existing);
        Node nodes[4] = {{'a', {}, {}}, {'b', {}, {}}, {'c', {}, {}}, {'x', {}, {}}};
        List<Node> list(LINK_OFFSET(Node, link));
        for (int i = 0; i < 3; ++i) list.Link(&nodes[i], LIST_LINK_BEFORE, nullptr);
        list.Link(&nodes[3], c.linkType, c.existing < 0 ? nullptr : &nodes[c.existing]);
        EXPECT_EQ(Walk(list), c.want);
    }
}

TEST(List, NodeLeavesWithoutItsHeadAndTwiceIsHarmless) {
    Node a{'a', {}, {}}, b{'b', {}, {}}, c{'c', {}, {}};
    List<Node> list(LINK_OFFSET(Node, link));
    for (Node* n : {&a, &b, &c}) list.Link(n, LIST_LINK_BEFORE, nullptr);

    b.link.Unlink();  // no list head involved
    EXPECT_EQ(Walk(list), "ac|ca");
    EXPECT_FALSE(b.link.IsLinked());
    b.link.Unlink();
    list.Unlink(&b);
    EXPECT_EQ(Walk(list), "ac|ca");

    // The last and the first node leave the same way, and a node's destructor unlinks it.
    c.link.Unlink();
    EXPECT_EQ(Walk(list), "a|a");
    {
        Node d{'d', {}, {}};
        list.Link(&d, LIST_LINK_AFTER, nullptr);
        EXPECT_EQ(Walk(list), "da|ad");
    }
    EXPECT_EQ(Walk(list), "a|a");
    a.link.Unlink();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST(List, LinkingMovesANodeOutOfItsOldList) {
    Node a{'a', {}, {}}, b{'b', {}, {}};
    List<Node> first(LINK_OFFSET(Node, link));
    List<Node> second(LINK_OFFSET(Node, link));
    List<Node> byOther(LINK_OFFSET(Node, other));
    first.Link(&a, LIST_LINK_BEFORE, nullptr);
    first.Link(&b, LIST_LINK_BEFORE, nullptr);
    byOther.Link(&a, LIST_LINK_BEFORE, nullptr);

    second.Link(&a, LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(Walk(first), "b|b");
    EXPECT_EQ(Walk(second), "a|a");
    EXPECT_EQ(Walk(byOther), "a|a");  // its other link is untouched
}

TEST(List, UnlinkAllLeavesEveryNodeSelfTerminated) {
    Node nodes[3] = {{'a', {}, {}}, {'b', {}, {}}, {'c', {}, {}}};
    {
        List<Node> list(LINK_OFFSET(Node, link));
        for (Node& n : nodes) list.Link(&n, LIST_LINK_BEFORE, nullptr);
        list.UnlinkAll();
        EXPECT_TRUE(list.IsEmpty());
        for (Node& n : nodes) EXPECT_FALSE(n.link.IsLinked());
        for (Node& n : nodes) list.Link(&n, LIST_LINK_AFTER, nullptr);
        EXPECT_EQ(Walk(list), "cba|abc");
    }
    // Destroying the head did the same.
    for (Node& n : nodes) EXPECT_FALSE(n.link.IsLinked());
}

TEST(List, SplicesARunKeepingItsOrder) {
    struct Case {
        int after;   // source node index or -1 for null
        int before;  // source node index or -1 for null
        int linkType;
        int existing;  // destination node index or -1 for null
        const char* wantDest;
        const char* wantSource;
    };
    // Source "abcd", destination "xy".
    constexpr Case CASES[] = {
        {-1, -1, LIST_LINK_BEFORE, -1, "xyabcd|dcbayx", "|"},  // the whole source list
        {0, 1, LIST_LINK_BEFORE, -1, "xy|yx", "abcd|dcba"},    // adjacent: nothing between
        {0, 3, LIST_LINK_AFTER, 0, "xbcy|ycbx", "ad|da"},     {-1, 2, LIST_LINK_AFTER, -1, "abxy|yxba", "cd|dc"},
        {1, -1, LIST_LINK_BEFORE, 1, "xcdy|ydcx", "ab|ba"},   {2, -1, LIST_LINK_AFTER, 1, "xyd|dyx", "abc|cba"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.after << " " << c.before << " " << c.linkType << " " << c.existing);
        Node src[4] = {{'a', {}, {}}, {'b', {}, {}}, {'c', {}, {}}, {'d', {}, {}}};
        Node dst[2] = {{'x', {}, {}}, {'y', {}, {}}};
        List<Node> source(LINK_OFFSET(Node, link));
        List<Node> dest(LINK_OFFSET(Node, link));
        for (Node& n : src) source.Link(&n, LIST_LINK_BEFORE, nullptr);
        for (Node& n : dst) dest.Link(&n, LIST_LINK_BEFORE, nullptr);
        dest.Splice(&source, c.after < 0 ? nullptr : &src[c.after], c.before < 0 ? nullptr : &src[c.before], c.linkType,
                    c.existing < 0 ? nullptr : &dst[c.existing]);
        EXPECT_EQ(Walk(dest), c.wantDest);
        EXPECT_EQ(Walk(source), c.wantSource);
        // Moved nodes leave the new list on their own, as every node does.
        for (Node& n : src) n.link.Unlink();
        EXPECT_EQ(Walk(dest), "xy|yx");
    }
}

TEST(List, WorksForNodesThatAreNotStandardLayout) {
    CDerivedNode a, b;
    a.m_name = 'a';
    b.m_name = 'b';
    List<CDerivedNode> list(LINK_OFFSET(CDerivedNode, m_link));
    list.Link(&a, LIST_LINK_BEFORE, nullptr);
    list.Link(&b, LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(list.Head(), &a);
    EXPECT_EQ(list.Next(&a), &b);
    EXPECT_EQ(list.Tail(), &b);
}

TEST(List, OffsetMayBeSetWhileEmpty) {
    Node a{'a', {}, {}};
    List<Node> list;
    EXPECT_EQ(list.m_linkOffset, LINK_OFFSET_UNINIT);
    EXPECT_EQ(list.Head(), nullptr);
    list.SetLinkOffset(LINK_OFFSET(Node, other));
    list.Link(&a, LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(list.Head(), &a);
    EXPECT_TRUE(a.other.IsLinked());
}

// Two heads made in place side by side: both empty, both for links at offset 0, and each
// keeps its own nodes.
TEST(List, PairInitMakesTwoHeadsSideBySide) {
    struct FirstLink {
        CLink link;
        char name;
    };
    alignas(CListBase) unsigned char storage[2 * sizeof(CListBase)];
    memset(storage, 0xDD, sizeof(storage));
    ListPairInit(storage);
    CListBase* pair = (CListBase*)storage;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pair[i].m_linkOffset, 0);
        EXPECT_EQ(pair[i].HeadNode(), nullptr);
    }
    FirstLink a{{}, 'a'}, b{{}, 'b'};
    pair[0].LinkNode(&a, LIST_LINK_BEFORE, nullptr);
    pair[1].LinkNode(&b, LIST_LINK_BEFORE, nullptr);
    EXPECT_EQ(pair[0].HeadNode(), &a);
    EXPECT_EQ(pair[0].NextNode(&a), nullptr);
    EXPECT_EQ(pair[1].HeadNode(), &b);
    EXPECT_EQ(pair[1].TailNode(), &b);
    pair[0].~CListBase();
    pair[1].~CListBase();
    EXPECT_FALSE(a.link.IsLinked());
    EXPECT_FALSE(b.link.IsLinked());
}

TEST(ListDeathTest, MisuseIsFatal) {
    Node a{'a', {}, {}}, b{'b', {}, {}};
    List<Node> list(LINK_OFFSET(Node, link));
    List<Node> other(LINK_OFFSET(Node, other));
    List<Node> unset;
    list.Link(&a, LIST_LINK_BEFORE, nullptr);
    EXPECT_DEATH(list.SetLinkOffset(0), "Assertion: !Head\\(\\)\n");
    EXPECT_DEATH(unset.Link(&b, LIST_LINK_BEFORE, nullptr), "Assertion: m_linkOffset != LINK_OFFSET_UNINIT\n");
    EXPECT_DEATH(list.Link(&a, LIST_LINK_AFTER, &a), "Assertion: node != existingNode\n");
    EXPECT_DEATH(list.Link(&b, 3, nullptr),
                 "Assertion: \\(linkType == LIST_LINK_AFTER\\) \\|\\| \\(linkType == LIST_LINK_BEFORE\\)\n");
    // An existing node that is not in this list (here: not linked at all) is caught.
    EXPECT_DEATH(other.Link(&b, LIST_LINK_AFTER, &a), "Assertion: linkOffset == CalcLinkOffset\\(\\)\n");
    EXPECT_DEATH(list.Unlink(nullptr), "Assertion: node\n");
    List<Node> source(LINK_OFFSET(Node, link));
    source.Link(&b, LIST_LINK_BEFORE, nullptr);
    EXPECT_DEATH(list.Splice(&source, nullptr, nullptr, 0, nullptr),
                 "Assertion: No valid case for switch variable 'linkType'\n");
    EXPECT_DEATH(list.Splice(&list, nullptr, nullptr, LIST_LINK_AFTER, nullptr),
                 "Assertion: sourceTerminator != &m_terminator\n");
    EXPECT_DEATH(other.Splice(&source, nullptr, nullptr, LIST_LINK_AFTER, nullptr),
                 "Assertion: m_linkOffset == list->m_linkOffset\n");
}

TEST(Ring, OwnerReachesEveryMemberAndDetachBreaksTheRing) {
    Ring a, b, c;
    RingInsert(&a, &b);
    RingInsert(&a, &c);  // a b c
    EXPECT_EQ(a.m_next, &b);
    EXPECT_EQ(b.m_next, &c);
    EXPECT_EQ(c.m_next, &a);
    EXPECT_EQ(a.m_prev, &c);
    int owner;
    RingSetOwner(&b, &owner);
    for (Ring* r : {&a, &b, &c}) EXPECT_EQ(r->m_owner, &owner);
    {
        Ring d;
        RingInsert(&a, &d);
    }  // d leaves on destruction
    EXPECT_EQ(c.m_next, &a);
    RingDetachAll(&c);
    for (Ring* r : {&a, &b, &c}) {
        EXPECT_EQ(r->m_next, r);
        EXPECT_EQ(r->m_prev, r);
        EXPECT_EQ(r->m_owner, nullptr);
    }
}
