/*
 * Tests how the product key mode is read from a register's settings file and how a received
 * product update file is merged into the product files. Each update test first loads a product
 * text file into the working file with Products, then writes the update file with Updates and
 * calls Process_ProductUpdate. It then checks the rewritten text file, the sort file, the record
 * count, look-ups through Product_Find and the log. The fixture replaces the message box with a
 * collector, so a test can assert that no dialog was shown or exactly one was. The key mode must
 * be set before each run, because it decides both the key and whether any update is applied.
 */
#include "data/product_updates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/line_reader.h"
#include "data/indexes.h"
#include "data/lookups.h"
#include "data/master_files.h"
#include "index_fixture.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// Ends every line with a carriage return and line feed, including the last one, so an empty list
// gives an empty string and {"a","b"} gives "a\r\nb\r\n".
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// ---------------------------------------------------------------------------
// The product key setting

class ProductKeySettingTest : public DataFolderTest {};

TEST_F(ProductKeySettingTest, LastLongEnough250LineGivesTheMode) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // empty: no settings file
        bool writeFile;
        ProductKeyMode mode;
    };
    // No 250 line reads as "9": the bar code everywhere, and no updates.
    const ProductKeyMode none{ProductKey::Other, ProductKey::Other, ProductKey::BarCode};
    const Case cases[] = {
        {"no settings file", {}, false, none},
        {"no 250 line", {"100 REG01", "", "255 1"}, true, none},
        {"value 1", {"100 REG01", "250 1"}, true, ProductKey::BarCode},
        {"value 0", {"250 0"}, true, ProductKey::Number},
        {"only the first character counts", {"250 15"}, true, ProductKey::BarCode},
        {"four characters are ignored", {"250x"}, true, none},
        {"a later short line changes nothing", {"250 1", "2500", "250 "}, true, ProductKey::BarCode},
        {"the last line wins", {"250 1", "250 0"}, true, ProductKey::Number},
        {"the code must start the line", {" 250 1", "1250 1"}, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the settings file so a case that writes none really has none; a missing file is
        // not an error here.
        fs::remove(dir / "Files/1234567.SET");
        if (c.writeFile) dir.Write("Files/1234567.SET", Lines(c.lines));
        // Each case starts from the same preset mode, so a case is never judged on the mode the
        // previous case left behind.
        gSettings.gProductKeyMode = ProductKeyMode_Read("x");
        Setting_ProductKey();
        EXPECT_EQ(gSettings.gProductKeyMode, c.mode);
    }
}

// ---------------------------------------------------------------------------
// Applying the update file

class ProductUpdateTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Collects each message box text instead of showing it.
        gData.messageBox = [this](const std::string& text) { messages.push_back(text); };
    }

    // The received product file, loaded into the working file.
    void Products(const std::vector<std::string>& records) {
        dir.Write("Files/1234567.PRD", Lines(records));
        Parse_FileProduct();
        // Later count checks start from this number, so a load that drops a record stops the test
        // here.
        ASSERT_EQ(gData.gProductCount, static_cast<std::int32_t>(records.size()));
    }
    void Updates(const std::vector<std::string>& lines) { dir.Write("Files/1234567.PRU", Lines(lines)); }

    // The description (60, 30) of the product found by key, "" when none.
    std::string DescriptionOf(const std::string& key) {
        const std::optional<ProductMatch> found = Product_Find(key);
        // A match with record number 0 counts as not found, the same as no match.
        if (!found || found->recNo == 0) return "";
        std::string d(found->record.substr(59, 30));
        // For an all-blank description, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // whole string is erased, giving "".
        d.erase(d.find_last_not_of(' ') + 1);
        return d;
    }

    std::vector<std::string> messages;
};

TEST_F(ProductUpdateTest, ReplacesKnownKeysAppendsNewOnesAndRewritesTheFileInKeyOrder) {
    gSettings.gProductKeyMode = ProductKey::Number;
    const std::string a100 = ProductRecord("A100", "9003", "FIRST");
    const std::string a300 = ProductRecord("A300", "9001", "THIRD");
    Products({a100, ProductRecord("A200", "9002", "SECOND"), a300});

    const std::string a200 = ProductRecord("A200", "9002", "SECOND NEW");
    const std::string a150 = ProductRecord("A150", "9004", "ADDED MIDDLE");
    const std::string a400 = ProductRecord("A400", "9005", "ADDED LAST");
    const std::string a050 = ProductRecord("A050", "9006", "ADDED FIRST");
    // Cutting the record to 272 characters puts it one below the 273-character minimum, so the
    // line is logged and skipped, and A999 is never added.
    const std::string shortLine = ProductRecord("A999", "", "SHORT").substr(0, 272);
    // The updates arrive out of key order on purpose, to show that placement comes from sorting.
    // The characters past 273 on a400's line are dropped, as the expected text file shows.
    Updates({a200, a150, shortLine, a400 + "EXTRA BEYOND 273", a050});

    Process_ProductUpdate();

    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.PRU"));
    // The product text file in key order, each record as sent.
    EXPECT_EQ(dir.Read("Files/1234567.PRD"), Lines({a050, a100, a150, a200, a300, a400}));
    // The sort file stays: key column as it stands, then the record.
    EXPECT_EQ(dir.Read("Files/1234567.NEW"),
              Lines({a050.substr(11, 20) + a050, a100.substr(11, 20) + a100, a150.substr(11, 20) + a150,
                     a200.substr(11, 20) + a200, a300.substr(11, 20) + a300, a400.substr(11, 20) + a400}));
    // Reloaded: the old count plus the three new products, all found.
    EXPECT_EQ(gData.gProductCount, 3 + 3);
    EXPECT_EQ(DescriptionOf("A050"), "ADDED FIRST");
    EXPECT_EQ(DescriptionOf("A150"), "ADDED MIDDLE");
    EXPECT_EQ(DescriptionOf("A200"), "SECOND NEW");
    EXPECT_EQ(DescriptionOf("A400"), "ADDED LAST");
    EXPECT_EQ(DescriptionOf("A100"), "FIRST");
    EXPECT_EQ(DescriptionOf("A999"), "");
    // The short line: two log lines, then skipped.
    std::string log = LogText();
    EXPECT_NE(log.find("Process_ProductUpdate: Parsing Product updates, Length of line is less than 273 "
                       "characters, thus ignored"),
              std::string::npos);
    EXPECT_NE(log.find(">" + shortLine + "<"), std::string::npos);
    // A leftover .tmp file would mean a temporary copy was neither renamed nor removed.
    for (const auto& e : fs::directory_iterator(dir / "Files")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// The files a product update rewrites are the register's own user's alone,
// even when they came with another mode (copied from the demo as 0644).
TEST_F(ProductUpdateTest, RewrittenFilesAreReadableByTheirOwnerOnly) {
    gSettings.gProductKeyMode = ProductKey::Number;
    Products({ProductRecord("A100", "9003", "FIRST"), ProductRecord("A300", "9001", "THIRD")});
    // Creates the sort file beforehand so it can also be given mode 0644 and checked after the
    // rewrite.
    dir.Write("Files/1234567.NEW", "");
    const char* const names[] = {"Files/1234567.PRD", "Files/1234567.NEW", "Data/1234567.PRD"};
    for (const char* name : names) ASSERT_EQ(::chmod((dir / name).c_str(), 0644), 0) << name;
    Updates({ProductRecord("A200", "9002", "SECOND")});

    Process_ProductUpdate();

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DescriptionOf("A200"), "SECOND");
    for (const char* name : names) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file
        // type bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(ProductUpdateTest, BarCodeModeKeysAndSortsByTheBarCode) {
    // In bar code mode the key is the bar code. N9's record replaces N2's because both carry 222,
    // and the file is ordered 111, 150, 222, 333 even though the product numbers run the other
    // way.
    gSettings.gProductKeyMode = ProductKey::BarCode;
    // Product numbers in the opposite order of the bar codes.
    Products({ProductRecord("N3", "111", "ONE"), ProductRecord("N2", "222", "TWO"),
              ProductRecord("N1", "333", "THREE")});
    const std::string two = ProductRecord("N9", "222", "TWO RENUMBERED");
    const std::string added = ProductRecord("N0", "150", "ADDED");
    Updates({two, added});
    Process_ProductUpdate();
    EXPECT_EQ(gData.gProductCount, 4);
    EXPECT_EQ(dir.Read("Files/1234567.PRD"),
              Lines({ProductRecord("N3", "111", "ONE"), added, two, ProductRecord("N1", "333", "THREE")}));
    EXPECT_EQ(DescriptionOf("222"), "TWO RENUMBERED");
    EXPECT_EQ(DescriptionOf("150"), "ADDED");
}

// B1 is absent from the product file, so its first line adds it and its later line replaces that
// added record rather than adding a second one, leaving 2 products.
TEST_F(ProductUpdateTest, ALaterLineForAnAddedKeyReplacesTheAddedRecord) {
    gSettings.gProductKeyMode = ProductKey::Number;
    Products({ProductRecord("A1", "", "OLD")});
    Updates({ProductRecord("B1", "", "FIRST VERSION"), ProductRecord("A1", "", "OLD CHANGED"),
             ProductRecord("B1", "", "SECOND VERSION")});
    Process_ProductUpdate();
    EXPECT_EQ(gData.gProductCount, 2);
    EXPECT_EQ(dir.Read("Files/1234567.PRD"),
              Lines({ProductRecord("A1", "", "OLD CHANGED"), ProductRecord("B1", "", "SECOND VERSION")}));
}

TEST_F(ProductUpdateTest, OnlyModes0And1ApplyUpdates) {
    for (const char* mode : {"9", "2", ""}) {
        SCOPED_TRACE(std::string("mode '") + mode + "'");
        gSettings.gProductKeyMode = ProductKey::Number;
        // The product file is loaded in number mode, and only then is the mode under test read.
        Products({ProductRecord("A1", "", "OLD")});
        const std::string update = Lines({ProductRecord("A1", "", "NEW")});
        dir.Write("Files/1234567.PRU", update);
        gSettings.gProductKeyMode = ProductKeyMode_Read(mode);
        Process_ProductUpdate();
        EXPECT_EQ(dir.Read("Files/1234567.PRU"), update);
        EXPECT_EQ(gData.products.Read(1), ProductRecord("A1", "", "OLD"));
        // No sort file shows that the update step was skipped entirely, not merely left
        // unfinished.
        EXPECT_FALSE(fs::exists(dir / "Files/1234567.NEW"));
    }
    // No settings line 250 at all: the mode read is "9" and nothing happens.
    dir.Write("Files/1234567.SET", "100 REG01\r\n");
    // Reads the mode from a settings file that has no 250 line, so the update file stays where it
    // is.
    Setting_ProductKey();
    Process_ProductUpdate();
    EXPECT_TRUE(fs::exists(dir / "Files/1234567.PRU"));
}

TEST_F(ProductUpdateTest, NoUpdateFileChangesNothing) {
    gSettings.gProductKeyMode = ProductKey::Number;
    Products({ProductRecord("A1", "", "OLD")});
    std::string before = dir.Read("Files/1234567.PRD");
    Process_ProductUpdate();
    EXPECT_EQ(dir.Read("Files/1234567.PRD"), before);
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.NEW"));
    EXPECT_EQ(gData.gProductCount, 1);
}

TEST_F(ProductUpdateTest, UpdateFileReceivedInLowerCaseIsApplied) {
    gSettings.gProductKeyMode = ProductKey::Number;
    Products({ProductRecord("A1", "", "OLD")});
    // The lower-case extension is applied and then removed like the upper-case one.
    dir.Write("Files/1234567.pru", Lines({ProductRecord("A1", "", "NEW")}));
    Process_ProductUpdate();
    EXPECT_EQ(DescriptionOf("A1"), "NEW");
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.pru"));
}

TEST_F(ProductUpdateTest, LookupsNeitherSplitPriceCodesNorTouchTheSalesManualPrice) {
    gSettings.gProductKeyMode = ProductKey::Number;
    gSettings.gPricePrefixStart = 1;
    gSettings.gPricePrefixEnd = 2;
    // With prefix positions 1 to 2, code 3 to 7 and value 8 to 12, "201234500199" would split as
    // "20", code "12345" and value "00199", that is 1.99.
    gSettings.gPricePrefix = "20";
    gSettings.gPriceCodeStart = 3;
    gSettings.gPriceCodeEnd = 7;
    gSettings.gPriceValueStart = 8;
    gSettings.gPriceValueEnd = 12;
    Products({ProductRecord("12345", "", "WEIGHED CHEESE")});
    // Split, this code would be product 12345 at 1.99; as an update key it is
    // a product of its own.
    Updates({ProductRecord("201234500199", "", "LABELLED ITEM")});
    gData.gManualPrice = true;
    // A manual price is set before the run to prove that the update's look-ups leave it unchanged.
    gData.gManualPriceValue = Money::FromCents(250);

    Process_ProductUpdate();

    EXPECT_EQ(gData.gProductCount, 2);
    EXPECT_TRUE(gData.gManualPrice);
    EXPECT_EQ(gData.gManualPriceValue, Money::FromCents(250));
    EXPECT_EQ(DescriptionOf("12345"), "WEIGHED CHEESE");
    EXPECT_EQ(DescriptionOf("201234500199"), "LABELLED ITEM");
}

TEST_F(ProductUpdateTest, WordIndexIsRebuiltWhenProductsWereAddedAndTheSettingAsks) {
    struct Case {
        bool sortProducts;
        bool addsAProduct;
        bool rebuilt;
    } cases[] = {
        {true, true, true}, {false, true, false}, {true, false, false},  // replacements only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sort " << c.sortProducts << ", adds " << c.addsAProduct);
        gSettings.gProductKeyMode = ProductKey::Number;
        gSettings.gSortProducts = c.sortProducts;
        Products({ProductRecord("A1", "", "APPLE")});
        // Builds the word index from the single APPLE product, giving one entry.
        Index_Product();
        ASSERT_EQ(gData.gAuxCount, 1);
        Updates({ProductRecord(c.addsAProduct ? "B1" : "A1", "", "BANANA")});
        Process_ProductUpdate();
        std::int32_t expected = c.rebuilt ? 2 : 1;
        EXPECT_EQ(gData.gAuxCount, expected);
        gData.gSearchText = "banana";
        AuxProduct_Search();
        // "banana" is found only when the index was rebuilt after the update.
        EXPECT_EQ(gData.gSearchFirst > 0, c.rebuilt);
    }
}

TEST_F(ProductUpdateTest, FailureShowsTheMessageAndKeepsTheUpdateFileForTheNextRun) {
    struct Case {
        // A directory at the temporary copy's path makes that write fail. The NEW copy fails in
        // the merge step and the PRD copy fails in the sort step, hence the two different
        // messages.
        const char* blocked;  // a folder where the file's temporary copy goes
        std::string message;
    } cases[] = {
        {"Files/1234567.NEW.tmp", "Error detected processing product updates "},
        {"Files/1234567.PRD.tmp", "Error detected sorting Product.New "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        gSettings.gProductKeyMode = ProductKey::Number;
        messages.clear();
        Products({ProductRecord("A1", "", "OLD")});
        std::string products = dir.Read("Files/1234567.PRD");
        const std::string update = Lines({ProductRecord("A1", "", "NEW"), ProductRecord("B1", "", "ADDED")});
        dir.Write("Files/1234567.PRU", update);
        fs::create_directories(dir / c.blocked);

        Process_ProductUpdate();

        ASSERT_EQ(messages.size(), 1u);
        // rfind with position 0 succeeds only at the start, so this checks that the message begins
        // with the expected text.
        EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
        EXPECT_GT(messages[0].size(), c.message.size());  // the reason follows
        EXPECT_NE(LogText().find(c.message), std::string::npos);
        EXPECT_EQ(dir.Read("Files/1234567.PRU"), update);
        // After a failure, both the update file and the product text file are left as they were.
        EXPECT_EQ(dir.Read("Files/1234567.PRD"), products);

        // The next start loads the product file again and retries.
        fs::remove(dir / c.blocked);
        // The working file is reloaded first, as a new start would do, before the retry.
        Parse_FileProduct();
        Process_ProductUpdate();
        // The count stays at 1, so the successful retry shows no further message.
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_FALSE(fs::exists(dir / "Files/1234567.PRU"));
        EXPECT_EQ(gData.gProductCount, 2);
        EXPECT_EQ(DescriptionOf("A1"), "NEW");
        EXPECT_EQ(DescriptionOf("B1"), "ADDED");
    }
}

TEST_F(ProductUpdateTest, WorkingFileThatCannotBeWrittenIsReported) {
    gSettings.gProductKeyMode = ProductKey::Number;
    Products({ProductRecord("A1", "", "OLD")});
    Updates({ProductRecord("B1", "", "ADDED")});
    // With the working file closed, writing the merged records fails in the merge step, before any
    // sort file exists.
    gData.products.Close();
    Process_ProductUpdate();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error detected processing product updates ", 0), 0u) << messages[0];
    EXPECT_TRUE(fs::exists(dir / "Files/1234567.PRU"));
    EXPECT_FALSE(fs::exists(dir / "Files/1234567.NEW"));
}

}  // namespace
}  // namespace tarvo
