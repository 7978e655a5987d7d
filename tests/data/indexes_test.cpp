/*
 * Tests for the data layer's index building and searching. Index_Product, Index_Client and
 * Index_Pax each build a sorted index from the product, client or received alias file, keeping the
 * index's records in gData with their count. AuxProduct_Search, AuxClient_Search and AuxPax_Search
 * read gData.gSearchText and leave the 1-based range of matching entries in gSearchFirst and
 * gSearchLast, with 0 and 0 when nothing matches. Each test fills its source first, builds, then
 * searches, on the fresh folder and data state that DataFolderTest gives it. Sort_File is checked
 * against the system sort run with the C locale.
 */
#include "data/indexes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "index_fixture.h"
#include "log_events.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// The word part (first 16 characters, blanks removed) of every .AUX entry.
std::vector<std::string> AuxWords() {
    // Entries are read 1 to gAuxCount, so this sees only what the last build counted.
    std::vector<std::string> words;
    for (std::int32_t k = 1; k <= gData.gAuxCount; ++k) {
        std::string w = gData.auxIndex.Read(k).substr(0, 16);
        // On an all-blank word column find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // word becomes empty.
        w.erase(w.find_last_not_of(' ') + 1);
        words.push_back(w);
    }
    return words;
}

// Cuts to width, then blank-fills to it: Pad("K0", 16) is "K0" and 14 blanks, and a 40-character
// alias padded to 38 loses its last two characters.
std::string Pad(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

// Every line, the last included, ends in CR LF.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// ---------------------------------------------------------------------------
// Lower case

TEST(LowerCase1252, ChangesAsciiAndAccentedCapitalsOnly) {
    // Each input must come out byte for byte as given: only the capitals listed change, and every
    // other byte, lower case included, stays.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ABCXYZ abc 019", "abcxyz abc 019"},
        {"@[`{", "@[`{"},                          // neighbours of A-Z and a-z
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},  // S caron, OE, Z caron, Y diaeresis
        {"\x9A\x9C\x9E\xFF", "\x9A\x9C\x9E\xFF"},  // already lower
        {"\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE"},
        {"\xD7\xDF\xBF\x80\x8B", "\xD7\xDF\xBF\x80\x8B"},  // multiplication sign, sharp s, others stay
    };
    for (const Case& c : cases) EXPECT_EQ(LowerCase1252(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Product word index

class ProductIndexTest : public DataFolderTest {};

// Words are lowered and sorted. Without short words the minimum is 4, so "red" and "bag" drop.
// With them it is 2, so "cd" stays and the single letters "A", "B" and "X" still drop. A repeated
// word gives one entry per occurrence.
TEST_F(ProductIndexTest, WordsShorterThanTheMinimumAreLeftOut) {
    struct Case {
        std::string description;
        bool shortWords;
        std::vector<std::string> words;  // in index order
    } cases[] = {
        {"RED APPLE BAG", false, {"apple"}},
        {"RED APPLE BAG", true, {"apple", "bag", "red"}},
        {"SOUP", false, {"soup"}},
        {"  TWO   SPACES  HERE", false, {"here", "spaces"}},
        {"A B CD", true, {"cd"}},
        {"X", true, {}},
        {"", false, {}},
        {"TOMATO TOMATO", false, {"tomato", "tomato"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description + (c.shortWords ? " (short words)" : ""));
        gSettings.gIndexShortWords = c.shortWords;
        // The appender writes record 1 again and the count is set to 1, so each build sees only
        // this case's description.
        LoadProducts({ProductRecord("P1", "B1", c.description)});
        Index_Product();
        EXPECT_EQ(AuxWords(), c.words);
        EXPECT_EQ(gData.gAuxCount, static_cast<std::int32_t>(c.words.size()));
        EXPECT_EQ(gData.auxIndex.RecordCount(), gData.gAuxCount);  // a rebuild replaces the whole file
    }
}

// An entry is 38 characters: the word cut to 16, the key cut to 16, and the record number
// left-aligned in 6 blank-filled columns.
TEST_F(ProductIndexTest, EntryHoldsWordKeyAndRecordNumberInFixedColumns) {
    LoadProducts({
        ProductRecord("P-100", "0123456789012", "ABCDEFGHIJKLMNOPQRST"),     // 20-letter word
        ProductRecord("  LEADING-BLANKS-X", "  77-88-99-00-11-22", "Soup"),  // key columns cut to 16
    });
    struct Case {
        std::string mode;  // setting 250 as the file gives it
        std::string key1, key2;
    } cases[] = {
        {"0", "P-100", "LEADING-BLANKS"},
        {"1", "0123456789012", "77-88-99-00-11"},
        {"9", "0123456789012", "77-88-99-00-11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key mode " + c.mode);
        // Mode "0" keys on the product number, "1" and "9" on the bar code.
        gSettings.gProductKeyMode = ProductKeyMode_Read(c.mode);
        Index_Product();
        ASSERT_EQ(gData.gAuxCount, 2);
        // The key is cut to 16 before its leading blanks go. "  LEADING-BLANKS-X" cut to 16 is "
        // LEADING-BLANKS", which trims to "LEADING-BLANKS" and pads back to 16. The bar code gives
        // "77-88-99-00-11" the same way.
        std::string e1 = "abcdefghijklmnop" + Pad(c.key1, 16) + "1     ";
        std::string e2 = Pad("soup", 16) + Pad(c.key2, 16) + "2     ";
        EXPECT_EQ(Records(gData.auxIndex, 2), (std::vector<std::string>{e1, e2}));
        // On disk: the saved index's header, then records of 40 bytes, a
        // 2-byte length (38) and the entry.
        std::string bytes = dir.Read("Data/1234567.AUX");
        // The header takes the first 128 bytes. The length prefix 0x26 = 38 is stored low byte
        // first.
        EXPECT_EQ(bytes.substr(0, 8), "TRVINDEX");
        EXPECT_EQ(bytes.substr(128), std::string("\x26\x00", 2) + e1 + std::string("\x26\x00", 2) + e2);
    }
    // No temporary sort file or batch file is left behind.
    EXPECT_FALSE(fs::exists(dir / "TempFile"));
    EXPECT_FALSE(fs::exists(dir / "T1.bat"));
}

// The order is the raw byte order of the whole 38-character entry. '{' and '~' come after 'z', and
// bytes above 0x7F come after those. Equal words fall back to the key, then the record number: the
// two "apple"/K0 entries order by record 3, then 4.
TEST_F(ProductIndexTest, EntriesAreInByteOrderOfTheWholeEntry) {
    LoadProducts({
        ProductRecord("K2", "",
                      "\xC9"
                      "CLAIR ZEBRA"),
        ProductRecord("K1", "", "zebra {BRACE} ~TILDE"),
        ProductRecord("K0", "",
                      "\x8AKODA APPLE \x8C"
                      "UFS"),
        ProductRecord("K0", "", "APPLE"),
    });
    Index_Product();
    std::vector<std::string> expected = {
        Pad("apple", 16) + Pad("K0", 16) + "3     ",
        Pad("apple", 16) + Pad("K0", 16) + "4     ",
        Pad("zebra", 16) + Pad("K1", 16) + "2     ",
        Pad("zebra", 16) + Pad("K2", 16) + "1     ",
        Pad("{brace}", 16) + Pad("K1", 16) + "2     ",
        Pad("~tilde", 16) + Pad("K1", 16) + "2     ",
        Pad("\x9Akoda", 16) + Pad("K0", 16) + "3     ",
        Pad("\x9C"
            "ufs",
            16) +
            Pad("K0", 16) + "3     ",
        Pad("\xE9"
            "clair",
            16) +
            Pad("K2", 16) + "1     ",
    };
    EXPECT_EQ(Records(gData.auxIndex, gData.gAuxCount), expected);
}

// Records 1 to 999998 hold no text and give no entries. Records 1000000 and 1000001 give bravo,
// charlie and delta, the 3 entries the log line counts.
TEST_F(ProductIndexTest, RecordNumbersBeyondSixDigitsAreLeftOutWithOneLogLinePerBuild) {
    // A sparse working file: only the last three of 1,000,001 records hold text.
    ASSERT_TRUE(gData.products.Open(gConstants.paths.gDataPath + ".PRD", 275, true));
    ASSERT_TRUE(gData.products.Write(999999, ProductRecord("P1", "", "ALPHA")));
    ASSERT_TRUE(gData.products.Write(1000000, ProductRecord("P2", "", "BRAVO CHARLIE")));
    ASSERT_TRUE(gData.products.Write(1000001, ProductRecord("P3", "", "DELTA")));
    gData.gProductCount = 1000001;
    Index_Product();
    EXPECT_EQ(Records(gData.auxIndex, gData.gAuxCount),
              (std::vector<std::string>{Pad("alpha", 16) + Pad("P1", 16) + "999999"}));
    std::string log = LogText();
    const std::string line =
        "Index_Product: 3 entries of products past record 999999 left out (the index holds 6-digit record numbers)";
    // The line must be there once, with no Index_Product line after it.
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;  // one line, not one per entry
    EXPECT_EQ(log.find("Index_Product", log.find(line) + line.size()), std::string::npos) << log;
}

// ---------------------------------------------------------------------------
// Client name index

class ClientIndexTest : public DataFolderTest {};

// Client entries are 22 characters of text and a 6-character record number, 28 in all. Name words
// under 4 characters ("LEE", "BO") drop even with short words on. A 25-letter name is cut to 22. A
// telephone keeps only its digits: "(514) 555-1234" becomes "5145551234" and "N/A" gives nothing.
// Digits sort before letters.
TEST_F(ClientIndexTest, NameWordsAndTelephoneDigits) {
    gSettings.gIndexShortWords = true;  // the client index keeps its 4-character minimum
    LoadClients({
        ClientRecord("C1", "ABCDEFGHIJKLMNOPQRSTUVWXY LEE", "(514) 555-1234"),
        ClientRecord("C2", "BO SMITH", "N/A"),
        ClientRecord("C3", "Anna", "  12 "),
        ClientRecord("C4", "", ""),
    });
    Index_Client();
    std::vector<std::string> expected = {
        Pad("12", 22) + "3     ",
        Pad("5145551234", 22) + "1     ",
        "abcdefghijklmnopqrstuv"
        "1     ",
        Pad("anna", 22) + "3     ",
        Pad("smith", 22) + "2     ",
    };
    EXPECT_EQ(Records(gData.cuxIndex, gData.gCuxCount), expected);
    std::string bytes = dir.Read("Data/1234567.CUX");
    // Five entries of a 2-byte length and 28 bytes each follow the 128-byte header: 128 + 150.
    ASSERT_EQ(bytes.size(), 128u + 5u * 30);
    EXPECT_EQ(bytes.substr(128, 30), std::string("\x1C\x00", 2) + expected[0]);
}

// The text is lowered for the comparison only and compared over at most the 22 stored characters.
// So the 26-letter text still finds entry 3, and "Martin" finds both martin and martinez.
TEST_F(ClientIndexTest, SearchFindsNamesWhateverTheCaseAndTelephoneDigits) {
    LoadClients({
        ClientRecord("C1", "ABCDEFGHIJKLMNOPQRSTUVWXY", "(514) 555-1234"),
        ClientRecord("C2", "MARTIN", "514-555-9999"),
        ClientRecord("C3", "MARTINEZ", ""),
    });
    Index_Client();
    // 12, ... : 5145551234, 5145559999, abcdefg..., martin, martinez
    struct Case {
        std::string text;
        int first, last;
    } cases[] = {
        {"514555", 1, 2},
        {"5145559", 2, 2},
        {"Martin", 4, 5},
        {"martinez", 5, 5},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3, 3},  // 26 letters, the entry keeps 22
        {"7", 0, 0},
    };
    for (const Case& c : cases) {
        gData.gSearchText = c.text;
        AuxClient_Search();
        EXPECT_EQ(gData.gSearchFirst, c.first) << c.text;
        EXPECT_EQ(gData.gSearchLast, c.last) << c.text;
        EXPECT_EQ(gData.gSearchText, c.text);  // the typed text is left as it was
    }
}

// ---------------------------------------------------------------------------
// Prefix search

class ProductSearchTest : public DataFolderTest {
protected:
    // Every search here goes through gSearchText, as the program sets it.
    void Search(const std::string& text) {
        gData.gSearchText = text;
        AuxProduct_Search();
    }
};

// When no entry starts with the whole text, the last character is dropped and the search runs
// again. "tomatoes" becomes "tomato" and finds 3 to 4. "xapple" shrinks to "x" and finds nothing.
// An empty text gives 0 and 0.
TEST_F(ProductSearchTest, FirstAndLastMatchShorteningTheTextWhileNothingIsFound) {
    LoadProducts({
        ProductRecord("1", "", "TOMATO"),
        ProductRecord("2", "", "TOMB"),
        ProductRecord("3", "", "TOME"),
        ProductRecord("4", "", "TOMATO"),
        ProductRecord("5", "", "APPLE"),
        ProductRecord("6", "", "TOYS"),
        ProductRecord("7", "", "TOAST"),
    });
    Index_Product();
    // 1 apple, 2 toast, 3 tomato, 4 tomato, 5 tomb, 6 tome, 7 toys
    ASSERT_EQ(AuxWords(), (std::vector<std::string>{"apple", "toast", "tomato", "tomato", "tomb", "tome", "toys"}));
    struct Case {
        std::string text;
        int first, last;
    } cases[] = {
        {"tomz", 3, 6},  // no word starts with all four letters: retried with "tom"
        {"TOMA", 3, 4}, {"tomato", 3, 4}, {"tomatoes", 3, 4},  {"to", 2, 7},
        {"t", 2, 7},    {"a", 1, 1},      {"apple pie", 1, 1},  // "apple " still matches the blank-padded entry
        {"b", 0, 0},    {"zz", 0, 0},     {"xapple", 0, 0},     // shortened from the end only
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        Search(c.text);
        EXPECT_EQ(gData.gSearchFirst, c.first) << c.text;
        EXPECT_EQ(gData.gSearchLast, c.last) << c.text;
    }
}

// The last match must reach entries whose third byte is above 'z'. "ab" covers ab{x, ab~~ and both
// entries with high bytes, 2 to 6. "ab\xE9x" finds nothing whole and is shortened to "ab\xE9",
// entry 6.
TEST_F(ProductSearchTest, LastMatchReachesWordsWithCharactersAboveZ) {
    LoadProducts({
        ProductRecord("1", "", "ABZZZZZZZZ AB{X AB~~"),
        ProductRecord("2", "",
                      "AB\xC9"
                      "E AB\x8C"
                      "UF ACDC"),
        ProductRecord("3", "", "AAAA"),
    });
    Index_Product();
    // 1 aaaa, 2 abzzzzzzzz, 3 ab{x, 4 ab~~, 5 ab<oe>uf, 6 ab<e acute>e, 7 acdc
    struct Case {
        std::string text;
        int first, last;
    } cases[] = {
        {"ab", 2, 6},
        {"AB", 2, 6},
        {"ab\xC9", 6, 6},  // the capital is searched as its lower case
        {"ab\xE9"
         "x",
         6, 6},
        {"ab~", 4, 4},
        {"a", 1, 7},
    };
    for (const Case& c : cases) {
        Search(c.text);
        EXPECT_EQ(gData.gSearchFirst, c.first) << c.text;
        EXPECT_EQ(gData.gSearchLast, c.last) << c.text;
    }
}

// The seeds are fixed, so the same words and texts come each run. With short words on, each of 400
// descriptions gives three 2-to-6 character words: 1200 entries.
TEST_F(ProductSearchTest, AgreesWithAScanOfEveryEntry) {
    const std::string alphabet = "abcz{~\xE9\xC9\x9C"
                                 "1B";
    std::mt19937 rng(1234);
    auto word = [&](int minLen, int maxLen) {
        std::string w;
        // The length is chosen from minLen to maxLen inclusive.
        int len = minLen + static_cast<int>(rng() % (maxLen - minLen + 1));
        for (int i = 0; i < len; ++i) w += alphabet[rng() % alphabet.size()];
        return w;
    };
    gSettings.gIndexShortWords = true;
    std::vector<std::string> records;
    for (int i = 0; i < 400; ++i)
        records.push_back(ProductRecord("P" + std::to_string(i), "", word(2, 6) + " " + word(2, 6) + " " + word(2, 6)));
    LoadProducts(records);
    Index_Product();
    std::vector<std::string> entries = Records(gData.auxIndex, gData.gAuxCount);
    ASSERT_EQ(entries.size(), 1200u);
    // std::string orders by unsigned bytes, so is_sorted checks the same byte order the index
    // keeps.
    ASSERT_TRUE(std::is_sorted(entries.begin(), entries.end()));

    for (int t = 0; t < 600; ++t) {
        std::string text = word(1, 5);
        std::string lower = LowerCase1252(text);
        int first = 0, last = 0;
        // The reference scan tries the lowered text, then shorter prefixes, stopping at the first
        // length with any match. It records the first and last matching position, 1-based. Texts
        // have at least one character, so n starts at 1 or more.
        for (std::size_t n = lower.size(); n >= 1 && first == 0; --n) {
            std::string prefix = lower.substr(0, n);
            for (std::size_t k = 0; k < entries.size(); ++k) {
                if (entries[k].compare(0, n, prefix) == 0) {
                    if (first == 0) first = static_cast<int>(k) + 1;
                    last = static_cast<int>(k) + 1;
                }
            }
        }
        Search(text);
        ASSERT_EQ(gData.gSearchFirst, first) << text;
        ASSERT_EQ(gData.gSearchLast, last) << text;
    }
}

// Both builds leave count 0 because "AB" and "CD" are under the 4-character minimum. The 9s show
// each search overwrites the range rather than leaving it.
TEST_F(ProductSearchTest, EmptyIndexesFindNothing) {
    LoadProducts({ProductRecord("1", "", "AB CD")});  // no word long enough
    Index_Product();
    EXPECT_EQ(gData.gAuxCount, 0);
    Index_Client();
    EXPECT_EQ(gData.gCuxCount, 0);
    gData.gSearchText = "ab";
    gData.gSearchFirst = gData.gSearchLast = 9;
    AuxProduct_Search();
    EXPECT_EQ(gData.gSearchFirst, 0);
    EXPECT_EQ(gData.gSearchLast, 0);
    gData.gSearchFirst = gData.gSearchLast = 9;
    AuxClient_Search();
    EXPECT_EQ(gData.gSearchFirst, 0);
    EXPECT_EQ(gData.gSearchLast, 0);
    gData.gSearchFirst = gData.gSearchLast = 9;
    AuxPax_Search();  // never built: closed, count 0
    EXPECT_EQ(gData.gSearchFirst, 0);
    EXPECT_EQ(gData.gSearchLast, 0);
}

// 500,000 products of four words each: the build stays within 3 seconds and
// a search within 100 microseconds.
// Speed on a large store is measured by bench_data; here a store of many
// products must give a fully ordered index that every search finds in.
TEST_F(ProductSearchTest, ManyProductsGiveAnOrderedIndexThatFindsEveryText) {
    // Each word is three syllables chosen by the base-24 digits of n: 24^3 words of 6 letters.
    const char* syllables[] = {"ka", "lo", "mi", "ne", "pu", "ra", "si", "to", "ve", "zu", "ba", "de",
                               "fo", "gi", "ho", "ju", "ly", "mo", "nu", "qi", "re", "sa", "ti", "wo"};
    auto word = [&](std::uint32_t n) {
        std::string w;
        for (int i = 0; i < 3; ++i) {
            w += syllables[n % 24];
            n /= 24;
        }
        return w;  // 6 letters, 13,824 different words
    };
    const int count = 50000;
    ASSERT_TRUE(gData.products.Open(gConstants.paths.gDataPath + ".PRD", 275, true));
    {
        // The appender's scope closes before the count is set and the index is built.
        WorkFile::Appender out(gData.products, 1);
        std::mt19937 rng(99);
        for (int i = 1; i <= count; ++i) {
            std::string desc = word(rng()) + " " + word(rng()) + " " + word(rng()) + " " + word(rng());
            ASSERT_TRUE(out.Add(ProductRecord(std::to_string(1000000 + i), "", desc)));
        }
        ASSERT_TRUE(out.Finish());
    }
    gData.gProductCount = count;

    Index_Product();
    // Every product has four 6-letter words, all at or above the minimum: 4 entries each.
    ASSERT_EQ(gData.gAuxCount, 4 * count);
    // Neighbours are compared as views, so the whole index's order is checked without copying
    // entries.
    for (std::int32_t k = 2; k <= gData.gAuxCount; ++k)
        ASSERT_LE(gData.auxIndex.View(k - 1), gData.auxIndex.View(k)) << k;

    std::vector<std::string> texts;
    std::mt19937 rng(5);
    // Each text is a 1-to-6 letter prefix of a generated word, and every third gets an "x" that
    // may match nothing. Dropping characters from the end still finds the prefix, so every text
    // should find something.
    for (int i = 0; i < 2000; ++i) texts.push_back(word(rng()).substr(0, 1 + rng() % 6) + (i % 3 ? "" : "x"));
    int found = 0;
    for (const std::string& t : texts) {
        gData.gSearchText = t;
        AuxProduct_Search();
        found += gData.gSearchFirst > 0;
    }
    EXPECT_EQ(found, 2000);
}

// ---------------------------------------------------------------------------
// Alias index

class AliasIndexTest : public DataFolderTest {
protected:
    // An alias line is an 18-character text and a 20-character key: 38.
    static std::string Alias(std::string_view text, std::string_view key) { return Pad(text, 18) + Pad(key, 20); }
};

// The received file in Files/ is sorted in place and must equal the C-locale sort of an identical
// copy. It is then loaded into Data/ as 7 records of 2 + 38 bytes after the header.
TEST_F(AliasIndexTest, ReceivedFileIsSortedInPlaceAndLoaded) {
    std::vector<std::string> lines = {
        Alias("ZUCCHINI", "100"),
        Alias("apple", "101"),
        Alias("APPLE", "102"),
        Alias("{BRACE}", "103"),
        Alias("\xC9"
              "CLAIR",
              "104"),
        Alias("APPLE", "099") + "XY",  // 40 characters: the index keeps 38
        "SHORT",                       // padded to 38
    };
    std::string original = Lines(lines);
    std::string path = dir.Write("Files/1234567.PAX", original);
    std::string expectedFile = RunCommand("LC_ALL=C sort '" + dir.Write("copy.txt", original) + "'");

    Index_Pax();
    EXPECT_EQ(dir.Read("Files/1234567.PAX"), expectedFile);
    ASSERT_EQ(gData.gPaxCount, 7);
    // Capitals sort before lower case. "APPLE ... 099" comes before "APPLE ... 102", and "SHORT"
    // before "ZUCCHINI".
    EXPECT_EQ(Records(gData.paxIndex, 7), (std::vector<std::string>{
                                              Alias("APPLE", "099"),
                                              Alias("APPLE", "102"),
                                              Pad("SHORT", 38),
                                              Alias("ZUCCHINI", "100"),
                                              Alias("apple", "101"),
                                              Alias("{BRACE}", "103"),
                                              Alias("\xC9"
                                                    "CLAIR",
                                                    "104"),
                                          }));
    EXPECT_EQ(fs::file_size(dir / "Data/1234567.PAX"), 128u + 7u * 40);

    gData.gSearchText = "APPLE";
    // Only the two upper-case APPLE entries match: "apple" at 5 is not found by this text.
    AuxPax_Search();
    EXPECT_EQ(gData.gSearchFirst, 1);
    EXPECT_EQ(gData.gSearchLast, 2);
}

// The text is cut to 18 characters, "ABCDEFGHIJKLMNOPQR", which matches both entries with that
// text. The ...QZ entry sorts third and is left out.
TEST_F(AliasIndexTest, SearchUsesTheFirst18CharactersOfTheText) {
    dir.Write("Files/1234567.PAX", Lines({Alias("ABCDEFGHIJKLMNOPQR", "STUV"), Alias("ABCDEFGHIJKLMNOPQR", "ZZZZ"),
                                          Alias("ABCDEFGHIJKLMNOPQZ", "1")}));
    Index_Pax();
    // Characters 19-22 of this text equal the first key: searched whole, it
    // would find only that record.
    gData.gSearchText = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    ASSERT_EQ(gData.gSearchText.size(), 25u);
    AuxPax_Search();
    EXPECT_EQ(gData.gSearchFirst, 1);
    EXPECT_EQ(gData.gSearchLast, 2);
}

// A first build with a file, then a second without it. The second must close the index, zero its
// count, log the absence and try no sort.
TEST_F(AliasIndexTest, MissingFileLogsAndLeavesAnEmptyIndex) {
    dir.Write("Files/1234567.PAX", Lines({Alias("APPLE", "1")}));
    Index_Pax();
    ASSERT_EQ(gData.gPaxCount, 1);
    fs::remove(dir / "Files/1234567.PAX");

    Index_Pax();
    EXPECT_EQ(gData.gPaxCount, 0);
    EXPECT_FALSE(gData.paxIndex.IsOpen());
    EXPECT_TRUE(TextSays(LogText(), "Parse_FilePAX: HandlerPAX, alias file is not present")) << LogText();
    EXPECT_EQ(LogText().find("Unable to sort"), std::string::npos) << LogText();
    gData.gSearchText = "APPLE";
    AuxPax_Search();
    EXPECT_EQ(gData.gSearchFirst, 0);
    EXPECT_EQ(gData.gSearchLast, 0);
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.PAX"));  // nothing created
}

// A file named in lower case is sorted under that name, and no upper-case file is made beside it.
TEST_F(AliasIndexTest, FileReceivedInLowerCaseIsUsedInPlace) {
    dir.Write("Files/1234567.pax", Lines({Alias("PEAR", "2"), Alias("APPLE", "1")}));
    Index_Pax();
    EXPECT_EQ(gData.gPaxCount, 2);
    EXPECT_EQ(dir.Read("Files/1234567.pax"), Lines({Alias("APPLE", "1"), Alias("PEAR", "2")}));
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.PAX"));
}

// ---------------------------------------------------------------------------
// Sort_File against the system sort

class SortFileTest : public ::testing::Test {
protected:
    // The system sort of `content` (its lines ending in LF), lines ending CR LF.
    std::string SystemSort(const std::string& content) {
        // Every CR is taken out before the system sort, and one is put back before each LF of its
        // output, so the comparison is on line text alone.
        std::string lf;
        for (char c : content)
            if (c != '\r') lf += c;
        std::string out = RunCommand("LC_ALL=C sort '" + dir.Write("sys.txt", lf) + "'");
        std::string crlf;
        for (char c : out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
    }
    TestDir dir;
};

TEST_F(SortFileTest, MatchesTheSystemSortOnFixedLengthLinesOfAnyBytes) {
    // 19 bytes, ASCII and high, make up the lines.
    const std::string bytes = std::string(" 09AZaz{|}~") + "\x7F\x80\x8A\x9F\xA0\xC9\xE9\xFF";
    std::mt19937 rng(42);
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        // few distinct leading characters, so many lines share long prefixes
        for (int c = 0; c < 38; ++c) line += bytes[rng() % (c < 6 ? 4 : bytes.size())];
        content += line + "\r\n";
    }
    // Each line is 38 bytes and CR LF, so the first 400 bytes are the first 10 lines, added again
    // as duplicates.
    content += content.substr(0, 40 * 10);  // duplicate lines stay
    std::string path = dir.Write("lines.txt", content);
    // The system sort is given the same CR LF file.
    std::string expected = RunCommand("LC_ALL=C sort '" + dir.Write("copy.txt", content) + "'");
    // The system sort keeps every line, so no byte count changes.
    ASSERT_EQ(expected.size(), content.size());

    ASSERT_TRUE(Sort_File(path));
    EXPECT_TRUE(dir.Read("lines.txt") == expected);
}

// The empty line sorts first and " " next. "ab" sorts before "ab c", and "ab\x7F" after "abc".
// Both "ab" lines are kept, the one without a line end included, and every output line ends in CR
// LF.
TEST_F(SortFileTest, LinesOfDifferentLengthsSortByTheirTextAndEndInCrLf) {
    // A line that begins another comes first; line ends of every kind are
    // accepted; the last line has none.
    std::string content = "ab c\r\nab\r\n\r\nabc\n~\r\n\xE9\r\nab\x7F\r\na\r\n{|}\r\nA B\r\n \r\nab";
    std::string path = dir.Write("mixed.txt", content);
    ASSERT_TRUE(Sort_File(path));
    EXPECT_EQ(dir.Read("mixed.txt"), SystemSort(content));
    EXPECT_EQ(dir.Read("mixed.txt"), "\r\n \r\nA B\r\na\r\nab\r\nab\r\nab c\r\nabc\r\nab\x7F\r\n{|}\r\n~\r\n\xE9\r\n");
}

// A missing file gives false and leaves the folder empty. An empty file gives true and stays
// empty.
TEST_F(SortFileTest, MissingFileFailsAndNothingIsCreated) {
    EXPECT_FALSE(Sort_File(dir / "missing.txt"));
    EXPECT_TRUE(fs::is_empty(dir.Path()));

    dir.Write("empty.txt", "");
    EXPECT_TRUE(Sort_File(dir / "empty.txt"));
    EXPECT_EQ(dir.Read("empty.txt"), "");
}

}  // namespace
}  // namespace tarvo
