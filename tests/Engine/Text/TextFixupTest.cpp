/*
 * Checks how bracketed tags in a text template become display text, language by language. Check
 * sends a table of cases through Fixed, which builds a fresh context, stores the template as a
 * one-string file, selects the language and decodes it. Article tags take their form from the word
 * after them, by its first letter and by markers such as [f], [p] or [proper]; ending tags change
 * the word they are attached to. The languages are 0 English, 1 Korean, 2 French, 3 German, 4
 * Italian and 5 Spanish.
 */
#include "Engine/Text/Text.h"

#include <gtest/gtest.h>

#include "TextTestSupport.h"

using TextTest::Scope;

namespace {

// The display text of a template in a language.
std::u16string Fixed(uint32_t language, const std::string& templateText, uint32_t feminine = 0) {
    // Languages 0 up to the wanted one are registered, hence the + 1. The Scope must exist before
    // AddFile runs, because its constructor empties the fake files.
    Scope scope(language + 1, 1);
    TextTest::AddFile(language, 0, "1 = " + templateText);
    TextSetLanguage(language);
    TextSetFeminine(feminine);
    return TextTest::Decode(TextCode(1));
}

struct FixupCase {
    const char* templateText;
    std::u16string want;
};

// Leaves the feminine flag of Fixed at 0; the feminine forms have a test of their own at the end.
void Check(uint32_t language, const std::vector<FixupCase>& cases) {
    for (const FixupCase& c : cases) {
        SCOPED_TRACE(c.templateText);
        EXPECT_EQ(Fixed(language, c.templateText), c.want);
    }
}

TEST(TextFixup, AnyLanguage) {
    // [nosep] affects just the word it touches, so a space after it brings the comma back, while
    // [plur] and [sing] carry over a space. In the last row the eight backslashes of the C++
    // literal are four characters; the string source halves them to two and the fixup shows one.
    Check(0, {
                 {"12[sep]345", u"12,345"},
                 {"[nosep]12[sep]345", u"12345"},
                 {"[nosep] 12[sep]345", u" 12,345"},
                 {"child[\"children\"]", u"child"},
                 {"[p]child[\"children\"]", u"children"},
                 {"[plur] child[pl:\"children\"]", u" children"},
                 {"[sing] child[pl:\"children\"]", u" child"},
                 {"\\[b\\]", u"[b]"},
                 {"[lbracket]b[rbracket][null]", u"[b]"},
                 {"a[b]c", u"ac"},
                 {"<b>[the] end</b>", u"<b>the end</b>"},
                 {"<a\\>b>", u"<a>b>"},
                 {"\\\\\\\\[the]", u"\\the"},  // the source writes a backslash as two
             });
}

TEST(TextFixup, UnknownTagsAreLoggedAndShownAsWritten) {
    // The capture outlives the contexts that Fixed opens and closes, so it gathers the lines of
    // several calls.
    TextTest::LogCapture log;
    EXPECT_EQ(Fixed(0, "a [bogus] b"), u"a [bogus] b");
    // The position fits a count of space-separated words from 0: [bogus] is word 1 here and dog[m]
    // is word 0 below.
    EXPECT_TRUE(log.Has("Invalid text fixup [bogus] hash 1446123613 language 0 position 1"));
    // Markers stand apart from words: after a word they are no tag.
    EXPECT_EQ(Fixed(0, "dog[m] [an] apple"), u"dog[m] an apple");
    EXPECT_TRUE(log.Has("Invalid text fixup [m] hash 193050466 language 0 position 0"));
    EXPECT_EQ(Fixed(0, "x[]y"), u"x[]y");
}

// A vowel or the digit 8 at the start of the next word gives "an"; with no next word both forms
// show as a(n). [proper] and [u] remove the article before them, but [proper] on Bob does not
// reach back past dog, so "the" stays.
TEST(TextFixup, English) {
    Check(0, {
                 {"[an] apple", u"an apple"},
                 {"[an] 8-ball", u"an 8-ball"},
                 {"[an] banana", u"a banana"},
                 {"[an] Umbrella", u"an Umbrella"},
                 {"[an]", u"a(n)"},
                 {"[the] [proper]Bob", u"Bob"},
                 {"[an] [u]water", u"water"},
                 {"[the] dog[b] [proper]Bob", u"the dog Bob"},
                 {"[p]3 dog[s]", u"3 dogs"},
                 {"1 dog[s]", u"1 dog"},
             });
}

// A tag holds the form for a word with a final consonant and the form for one without. Digits go
// by how they are read: 3 ends in a consonant, 2 does not. Where the ending cannot be told, the
// result shows both forms with brackets.
TEST(TextFixup, Korean) {
    Check(1, {
                 {"집[은는]", u"집은"},    // a final consonant
                 {"나[은는]", u"나는"},    // none
                 {"a[은는]", u"a은(는)"},  // not Hangul
                 {"3[은는]", u"3은"},      // read with a final consonant
                 {"2[이가]", u"2가"},
                 {"책[을를] 책[과와]", u"책을 책과"},
                 {"[으로로]", u"(으)로"},
             });
}

// For [le] a vowel decides before gender does, and the elision takes the space with it, so arbre
// needs no marker. Plural also goes before gender, which makes [f][p] "des". [al] replaces the end
// of the word instead of adding to it: journal becomes journaux.
TEST(TextFixup, French) {
    Check(2, {
                 {"[le] arbre", u"l'arbre"},
                 {"[le] [f]maison", u"la maison"},
                 {"[le] [m]chat", u"le chat"},
                 {"[le] chat", u"le(la) chat"},
                 {"[le] [p]chats", u"les chats"},
                 {"[un] [f][p]chaises", u"des chaises"},
                 {"[un] [m]livre", u"un livre"},
                 {"[un] [f]table", u"une table"},
                 {"[un] livre", u"un(e) livre"},
                 {"[un] [proper]Anne", u"l'Anne"},
                 {"[un] [u]eau", u"eau"},
                 {"[p]chat[s] [p]chou[x]", u"chats choux"},
                 {"[p]journal[al]", u"journaux"},
                 {"journal[al]", u"journal"},
                 {"12[sep]345", u"12.345"},
             });
}

// Where the plural has no article, as with [einen], the space behind the tag disappears too.
// Before a [proper] name the indefinite [ein] gives the definite form.
TEST(TextFixup, German) {
    Check(3, {
                 {"[ein] [f]Frau", u"eine Frau"},
                 {"[einen] [p]Hunde", u"Hunde"},
                 {"[dem] [f]Frau", u"der Frau"},
                 {"[der] [p]Hunde", u"die Hunde"},
                 {"[des] [n]Kindes", u"des Kindes"},
                 {"[ein] [proper][m]Hans", u"der Hans"},
                 {"[der] [u]Wasser", u"Wasser"},
                 {"[p]Kind[er], [p]Hund[e]", u"Kinder, Hunde"},
                 {"12[sep]345", u"12.345"},
                 {"[the] Haus", u"the Haus"},  // the English row serves
             });
}

// The first letters count along with gender: z takes "lo" and gn takes "uno". Plural endings
// overwrite the last letter, so amico[hi] is amic + hi, and [_] puts nothing in its place.
TEST(TextFixup, Italian) {
    Check(4, {
                 {"[il] zaino", u"lo zaino"},
                 {"[il] [m]libro", u"il libro"},
                 {"[il] [pm]libri", u"i libri"},
                 {"[il] [pm]amici", u"gli amici"},
                 {"[il] [f]casa", u"la casa"},
                 {"[il] [m]albero", u"l'albero"},
                 {"[un] [f]amica", u"un'amica"},
                 {"[un] [m]gnomo", u"uno gnomo"},
                 {"[un] [pf]case", u"delle case"},
                 {"[un] [m]cane", u"un cane"},
                 {"[un]", u""},
                 {"[p]libro[i] [p]casa[e] [p]uovo[a] [p]amico[hi] [p]re[_]", u"libri case uova amichi r"},
             });
}

// Endings are added here and not swapped in: perro + s, flor + es. A word without a gender marker
// takes the masculine article, where French shows both.
TEST(TextFixup, Spanish) {
    Check(5, {
                 {"[el] [pf]casas", u"las casas"},
                 {"[el] [f]casa", u"la casa"},
                 {"[el] [p][m]perros", u"los perros"},
                 {"[un] [f]casa", u"una casa"},
                 {"[un] [pm]libros", u"unos libros"},
                 {"[un] libro", u"un libro"},
                 {"[un] [proper]Juan", u"el Juan"},
                 {"[p]perro[s] [p]flor[es]", u"perros flores"},
             });
}

TEST(TextFixup, OtherLanguagesFallBackToEnglish) {
    Check(7, {
                 {"[an] apple", u"an apple"},
                 {"12[sep]345", u"12,345"},
             });
}

struct FeminineCase {
    const char* templateText;
    uint32_t feminine;
    std::u16string want;
};

TEST(TextFixup, FeminineFormsFollowTheSpeakerOrThePlayer) {
    // A speaker tag in the template outranks the flag: speakerf gives "actress" at 0 and speakerm
    // gives "actor" at 1. In the last row the escaped bracket does not end the tag and is shown
    // without its backslash.
    const FeminineCase cases[] = {
        {"actor[f:\"actress\"]", 0, u"actor"},
        {"actor[f:\"actress\"]", 1, u"actress"},
        {"[speakerf_cb51hpn]actor[f:\"actress\"]", 0, u"actress"},
        {"[speakerm_aewg8uf]actor[f:\"actress\"]", 1, u"actor"},
        {"a, actor[f:\"act\\]ress\"]", 1, u"a, act]ress"},
    };
    for (const FeminineCase& c : cases) {
        SCOPED_TRACE(c.templateText);
        EXPECT_EQ(Fixed(0, c.templateText, c.feminine), c.want);
    }
}

}  // namespace
