// Invoice working files written record by record for the upload tests, on a
// terminal folder of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fields.h"
#include "data/master_files.h"
#include "data/store_fixture.h"
#include "data/transaction_files.h"
#include "data/work_file.h"
#include "register/register_fixture.h"
#include "test_dir.h"
#include "transfer/outbox.h"
#include "transfer/sales_upload.h"

namespace tarvo::upload_fixture {

namespace fs = std::filesystem;

// Pads or cuts `s` to `width`, encodes only the part up to its last non-space with Str_Encode,
// then pads the result with spaces back toward `width`.
inline std::string Encoded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    // An all-space value makes find_last_not_of return npos, which wraps to 0 here, so an empty
    // card gives an empty head and a field of spaces only.
    std::string head = s.substr(0, s.find_last_not_of(' ') + 1);
    Str_Encode(head);
    return head + std::string(width - head.size(), ' ');
}

// An invoice header as the sale writes it.
inline std::string Header(const std::string& number, char sent, const std::string& client) {
    // The `sent` character goes in column 9; Flags() reads it back as substr(8, 1), the same place
    // counted from zero.
    return Fixed(143, {{1, number},      {9, std::string(1, sent)},
                       {11, "0"},        {12, "20261209"},
                       {20, "1430"},     {24, "00000007"},
                       {32, "00000009"}, {40, client},
                       {48, "00000003"}, {56, "7.35"},
                       {65, "-.5"},      {74, ".37"},
                       {83, "0"},        {92, "0"},
                       {101, "7.22"},    {110, "2.78"},
                       {119, "1"},       {120, "REF 42"},
                       {140, "2"},       {143, "2"}});
}

inline std::string Line(const std::string& number, int k, const std::string& product, const std::string& key,
                        const std::string& qty, const std::string& price, const std::string& note) {
    // The line number "00" + k fills columns 8 to 10 only while k is a single digit.
    return Fixed(88, {{1, number},
                      {8, "00" + std::to_string(k)},
                      {11, product},
                      {19, key},
                      {39, qty},
                      {48, price},
                      {57, price},
                      {66, note},
                      {87, "00"}});
}

inline std::string Payment(const std::string& number, int k, const std::string& type, const std::string& amount,
                           const std::string& card) {
    // An empty card writes "0" at column 47 and blank encoded card fields; any other card writes
    // "2" and the fixed expiry, name and track text.
    return Fixed(223, {{1, number},
                       {8, "0" + std::to_string(k)},
                       {10, type},
                       {18, amount},
                       {27, "APPROVED 1"},
                       {47, card.empty() ? "0" : "2"},
                       {48, Encoded(card, 25)},
                       {73, Encoded(card.empty() ? "" : "12/29", 10)},
                       {83, Encoded(card.empty() ? "" : "ANN O'NEIL", 50)},
                       {133, Encoded(card.empty() ? "" : "TRACK DATA", 100)}});
}

// Record 1 is the header, given records.size() + 1 as its first value, which is the number of the
// last record written; record i of the list goes to record i + 2. A failed ASSERT returns from
// this helper only, so callers go on unless they check for a fatal failure.
inline void WriteFile(const char* ext, int length, const std::vector<std::string>& records) {
    WorkFile f;
    ASSERT_TRUE(f.Open(gConstants.paths.gDataPath + ext, length, true));
    ASSERT_TRUE(f.Write(1, HeaderRecord(static_cast<std::int64_t>(records.size()) + 1, 0)));
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(f.Write(static_cast<std::int64_t>(i) + 2, records[i]))
            << ext << " record " << i + 2 << ": " << records[i].size() << " characters";
}

// The sales upload as a crash right after its put leaves it: built into
// Files/ of `dir`, its entry Put with `finalName`, the file whole on
// `server` under its temporary name.
inline void LeaveSalesUploadPut(const TestDir& dir, const TestDir& server, const std::string& finalName) {
    UploadBuild b = Sales_CreateFile(dir / "Files/1234567.TRA", false);
    ASSERT_TRUE(b.ok);
    OutboxEntry e{"TRA", b.range.first, b.range.last, OutboxState::Put, b.size, "", finalName, b.stamp};
    // Filled after the entry is built because it is derived from finalName and the files path.
    e.tempName = Outbox_TemporaryName(gConstants.paths.gFilesPath, e.finalName);
    ASSERT_TRUE(Outbox(dir / "Files/1234567.OUT").Store(e, nullptr));
    // The server copy is byte for byte the built file, so the temporary is whole under its name.
    server.Write(e.tempName, dir.Read("Files/1234567.TRA"));
}

// A register on its own terminal folder, with a product file of three 273-character records loaded
// before each test.
class UploadTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        UseTerminalFolder(dir.Path());
        dir.Write("Files/1234567.PRD", CrLf({Fixed(273, {{1, "1001"}, {12, "DOZEN"}, {175, "12"}}),
                                             Fixed(273, {{1, "1002"}, {12, "LOOSE"}, {175, "0"}}),
                                             Fixed(273, {{1, "1003"}, {12, "PLAIN"}, {175, "1"}})}));
        Parse_FileProduct();
        gData.gClientRecNo = 77;
    }
    void TearDown() override {
        // Data files are closed before the base fixture tears down the register state.
        Data_CloseAll(gData);
        RegisterTest::TearDown();
    }
    std::string Path() const { return dir / "Files/1234567.TRA"; }
    // Reopens the invoice file and joins column 9 of every record from 2 on; headers written with
    // '1' then '0' give "10".
    std::string Flags() {
        Open_FileInvoice();
        std::string flags;
        for (std::int64_t r = 2; r <= gData.gLastInvoiceRecord; ++r) flags += gData.invoices.Read(r).substr(8, 1);
        return flags;
    }

    TestDir dir;
};

}  // namespace tarvo::upload_fixture
