/*
 * Draws sale lines into the seven-row receipt grid and keeps the caller's ReceiptView in step with
 * what is drawn. Every drawing path ends in Receipt_Display. It clears the highlight, fills rows
 * from view.topLine on, and records in view.rowLine which sale line each row shows. The scrolling
 * helpers only move topLine, and some of them then redraw. Receipt_GetFocus reads rowLine back to
 * turn a touched row into view.selectedLine. Colours come from setting strings parsed by
 * ColourValue.
 */
#include "screen/receipt_grid.h"
#include "screen/controls.h"

#include <algorithm>
#include <string>

#include "common/money.h"
#include "common/numbers.h"
#include "config/settings.h"
#include "kernel/register_context.h"

namespace tarvo {

namespace {

// Positions in kGridColumns; Cell uses them to pick a column's cell array.
enum Column { kNumber, kDescription, kTax, kQuantity, kPrice, kExtension };

ControlId Cell(int column, int row) { return ControlId{kGridColumns[static_cast<std::size_t>(column)].cell, row}; }

// An amount as the grid shows it, read back: "-$1,234.50" is -1234.5.
double ReadShownAmount(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != '$' && c != ',') plain += c;
    return Num_Val(plain);
}

// Blanks all six cells of one row.
void EmptyRow(ScreenModel& s, int row) {
    for (int c = 0; c < 6; ++c) s.SetText(Cell(c, row), "");
}

}  // namespace

const std::vector<PlacedControl>& ReceiptGridLayout() {
    static const std::vector<PlacedControl> layout = [] {
        std::vector<PlacedControl> v;
        for (const GridColumn& c : kGridColumns) {
            // Only the extension title takes its own wider width; every other title matches its
            // column.
            int width = c.title == Control::Title_Extension ? kGridTitleExtensionWidth : c.width;
            v.push_back({c.title, 0, {c.left, width, kGridTitleTop, kGridTitleHeight}});
        }
        for (int r = 1; r <= kGridRows; ++r)
            for (const GridColumn& c : kGridColumns)
                v.push_back({c.cell, r, {c.left, c.width, GridRowTop(r), kGridRowHeight}});
        v.push_back({Control::RT_Down, 0, kRtDownRect});
        v.push_back({Control::Rt_Up, 0, kRtUpRect});
        v.push_back({Control::Title_Total, 0, kTitleTotalRect});
        v.push_back({Control::Rt_Total, 0, kRtTotalRect});
        return v;
    }();
    return layout;
}

std::uint32_t ColourValue(std::string_view setting) {
    // Text that does not parse, or falls outside 0..0xFFFFFFFF, yields 0.
    auto v = Num_ToInteger(Num_Val(setting), 0, 0xFFFFFFFFLL);
    return v ? static_cast<std::uint32_t>(*v) : 0;
}
std::uint32_t GridBackColour() { return ColourValue(gSettings.gColour450); }
std::uint32_t AlertColour() { return ColourValue(gSettings.gSelectedRowColour); }
// Unlike the other two, this setting is already numeric and is only cast.
std::uint32_t LineColour() { return static_cast<std::uint32_t>(gSettings.gGreetingForeColour); }

void Receipt_Display(ReceiptView& view, const ReceiptLines& sale) {
    // Clearing first also zeroes view.selectedLine, since rowLine is about to be rewritten.
    Receipt_Clear_Highlight(view);
    ScreenModel& s = Screen();
    const bool orderMode = sale.orderMode;
    const std::uint32_t line = LineColour(), alert = AlertColour();

    int r = 1;
    // The last line is capped at both count and the span's last index, so a count beyond the span
    // never reads past it; starting at 1 skips the unused index 0.
    const int last = std::min<int>(sale.count, static_cast<int>(sale.lines.size()) - 1);
    for (int i = std::max(view.topLine, 1); i <= last && r <= kGridRows; ++i) {
        view.rowLine[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(i);
        s.SetText(Cell(kNumber, r), std::to_string(i));
        const SaleLine& saleLine = sale.lines[static_cast<std::size_t>(i)];
        s.SetText(Cell(kDescription, r), saleLine.description);
        s.SetText(Cell(kTax, r), saleLine.taxFlags);
        s.SetText(Cell(kQuantity, r), Num_TextDisplay(saleLine.quantity));
        s.SetText(Cell(kPrice, r), saleLine.unitPrice.Format("####0.00"));
        s.SetText(Cell(kExtension, r), saleLine.extension.Format("$##,##0.00"));

        // In the order modes the tax cell holds the expected quantity: a line
        // counted to its expected quantity is in order, any other stands out.
        bool standsOut = orderMode ? Num_Val(s.Text(Cell(kQuantity, r))) != Num_Val(s.Text(Cell(kTax, r)))
                                   : ReadShownAmount(s.Text(Cell(kExtension, r))) < 0;
        // Outside the order modes a line stands out when its shown extension reads negative, so
        // "-$3.00" reads as -3.
        for (int c = 0; c < 6; ++c) s.SetForeColour(Cell(c, r), standsOut ? alert : line);

        // A line drawn on the last row ends the loop, so its note is not drawn.
        if (++r > kGridRows) break;
        if (saleLine.hasNote) {
            view.rowLine[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(i);
            EmptyRow(s, r);
            s.SetText(Cell(kDescription, r), saleLine.note);
            ++r;
        }
    }
    for (; r <= kGridRows; ++r) EmptyRow(s, r);

    // Blanking runs after all rows are filled and covers every row, drawn or empty.
    if (sale.stockCount) {
        // A physical count shows only numbers, descriptions and quantities.
        for (int row = 1; row <= kGridRows; ++row) {
            s.SetText(Cell(kTax, row), "");
            s.SetText(Cell(kPrice, row), "");
            s.SetText(Cell(kExtension, row), "");
        }
    }
}

void Receipt_ShowLine(ReceiptView& view, const ReceiptLines& sale, int n) {
    // Scrolls only when n is below the last row: topLine 1 and n 9 give topLine 3, so rows show
    // 3..9 when no notes intervene.
    if (n > view.topLine + kGridRows - 1) view.topLine = n - (kGridRows - 1);
    Receipt_Display(view, sale);
}

void Receipt_ShowLineFirst(ReceiptView& view, const ReceiptLines& sale, int n) {
    view.topLine = n;
    Receipt_Display(view, sale);
}

void Receipt_FollowLastLine(ReceiptView& view, const ReceiptLines& sale) {
    if (view.topLine + kGridRows - 2 <= sale.count) view.topLine = sale.count;
    Receipt_Display(view, sale);
}

void Receipt_LinesRemoved(ReceiptView& view, int lineCount) {
    if (view.topLine > lineCount) view.topLine = std::max(1, lineCount - (kGridRows - 1));
}

void Receipt_KeepLastLines(ReceiptView& view, int lineCount) {
    // Only moves the view up: topLine 8 with 10 lines becomes 4, while topLine 2 stays.
    view.topLine = std::min(view.topLine, std::max(1, lineCount - (kGridRows - 1)));
}

void Receipt_Rewind(ReceiptView& view) {
    view.topLine = 1;
    view.selectedLine = 0;
}

void RT_Down_Click(ReceiptView& view, const ReceiptLines& sale) {
    Receipt_Clear_Highlight(view);
    // Stops once the last line is on the top row; at that limit nothing is redrawn, but the
    // highlight is already gone.
    if (view.topLine < sale.count) {
        ++view.topLine;
        Receipt_Display(view, sale);
    }
    Screen().SetFocus(kEntryBox);
}

void Rt_Up_Click(ReceiptView& view, const ReceiptLines& sale) {
    Receipt_Clear_Highlight(view);
    if (view.topLine > 1) {
        --view.topLine;
        Receipt_Display(view, sale);
    }
    Screen().SetFocus(kEntryBox);
}

void Receipt_GetFocus(ReceiptView& view, int index) {
    Receipt_Clear_Highlight(view);
    // Rows past the last drawn line have an empty number cell and select nothing; the highlight
    // was already cleared above.
    if (index >= 1 && index <= kGridRows && !Screen().Text(Cell(kNumber, index)).empty()) {
        Screen().SetBackColour(Cell(kNumber, index), AlertColour());
        view.selectedLine = view.rowLine[static_cast<std::size_t>(index)];
    }
    Screen().SetFocus(kEntryBox);
}

void Receipt_Clear_Highlight(ReceiptView& view) {
    // Every number cell is reset to white, not only the highlighted one.
    for (int r = 1; r <= kGridRows; ++r) Screen().SetBackColour(Cell(kNumber, r), kWhite);
    view.selectedLine = 0;
}

}  // namespace tarvo
