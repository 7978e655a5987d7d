/*
 * Builds the fixed-width text pieces of an upload file from register records, and finds and
 * fingerprints ranges of records in a work file. Each field is copied or truncated and then padded
 * with spaces to its width, so column positions never move. The line and payment parts use the
 * copying helpers. Upload_FirstOf and Upload_RangeStamp read work-file records by row number.
 */
#include "transfer/upload_fields.h"

#include <cstdio>

#include "common/fields.h"
#include "common/money.h"
#include "common/numbers.h"
#include "data/log.h"
#include "data/lookups.h"
#include "sale/totals.h"

namespace tarvo {

// Pads the field taken from the record to exactly `width`; it relies on Mid returning no more than
// `width` characters.
void Upload_Copy(std::string& out, std::string_view record, std::size_t col, std::size_t width) {
    std::string_view v = Mid(record, col, width);
    out += v;
    out.append(width - v.size(), ' ');
}

// Cuts `text` to `width` and pads it with spaces, so the field keeps its width whatever the text's
// length.
void Upload_Fit(std::string& out, std::string_view text, std::size_t width) {
    std::string_view v = text.substr(0, width);
    out += v;
    out.append(width - v.size(), ' ');
}

namespace {

std::string Decoded(std::string_view record, std::size_t col, std::size_t width) {
    std::string s(Mid(record, col, width));
    Str_Decode(s);
    return s;
}

}  // namespace

// The part is 8+9+9+9 copied, 9 of extension, 20 copied and '|', which is 65 characters, as
// reserved.
std::string Upload_LinePart(std::string_view line, const std::string& notFoundHead, const std::string& notFoundTail) {
    std::string out;
    out.reserve(65);
    Upload_Copy(out, line, 11, 8);
    Upload_Copy(out, line, 39, 9);
    Upload_Copy(out, line, 48, 9);
    Upload_Copy(out, line, 57, 9);
    // The units factor of the product (columns 175-179 of its record).
    const std::string key(TrimRightView(Mid(line, 19, 20)));
    double factor = 1;
    // Only the product file has the factor: a product entered at the
    // register counts 1, so the new-product file is not looked at (opening
    // it again for each such line was most of a day's build).
    const std::optional<RecordMatch> found = Product_FindInFile(key);
    if (found)
        factor = Num_Val(Mid(found->record, 175, 5));
    else
        ProgramLog().Write(1, notFoundHead + key + notFoundTail);
    const auto price = Money::Parse(Mid(line, 57, 9));
    // With no parsable price, the extension uses a default Money; with no extension, the field is
    // 9 blanks.
    const auto extension = Line_Extension(price ? *price : Money(), Num_Val(Mid(line, 39, 9)), factor);
    Upload_Fit(out, extension ? extension->TextDisplay() : std::string(), 9);
    Upload_Copy(out, line, 66, 20);
    out += '|';
    return out;
}

// The fields are 9+8+1+25+10+50+100+20, which is 223 characters; without card data, 100 blanks
// hold the card columns so the last field stays in place.
std::string Upload_PaymentPart(std::string_view pay, bool cardData) {
    std::string out;
    out.reserve(223);
    Upload_Copy(out, pay, 18, 9);
    Upload_Copy(out, pay, 10, 8);
    Upload_Copy(out, pay, 47, 1);
    Upload_Fit(out, Decoded(pay, 48, 25), 25);
    Upload_Fit(out, Decoded(pay, 73, 10), 10);
    Upload_Fit(out, Decoded(pay, 83, 50), 50);
    if (cardData)
        Upload_Copy(out, pay, 133, 100);
    else
        out.append(100, ' ');
    Upload_Copy(out, pay, 27, 20);
    return out;
}

std::int64_t Upload_FirstOf(const WorkFile& f, std::int64_t last, std::string_view number) {
    // Searches rows 2 to `last` for the first whose 7-character key is not below `number`; this
    // assumes the rows are sorted by that key.
    std::int64_t lo = 2, hi = last + 1;
    while (lo < hi) {
        std::int64_t mid = lo + (hi - lo) / 2;
        if (Mid(f.View(mid), 1, 7) < number)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Gives 0 when no row matches; for example, when last=1 the loop is skipped and 2<=1 fails.
    return lo <= last && Mid(f.View(lo), 1, 7) == number ? lo : 0;
}

std::string Upload_RangeStamp(const WorkFile& f, const UploadRange& range, std::size_t flagIndex) {
    // Uses the 64-bit FNV-1a hash. The byte at `flagIndex` is skipped, so setting a record's flag
    // leaves the stamp unchanged.
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    // A range whose first row is 0 or below hashes nothing.
    for (std::int64_t r = range.first; r <= range.last && r > 0; ++r) {
        std::string_view rec = f.View(r);
        for (std::size_t i = 0; i < rec.size(); ++i)
            if (i != flagIndex) add(static_cast<unsigned char>(rec[i]));
        add('\n');
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace tarvo
