/*
 * Shows a search list as a grid of word-wrapped label cells over a row of four arrow buttons and
 * Select and Exit buttons, and passes the cashier's clicks and keys to a SearchForm. Search_Layout
 * rebuilds the cells from the form's twip geometry, Search_Show binds the form, and Search_Update
 * copies its texts, colours and selection into the cells. Every widget's rectangle and font are
 * recorded once in design pixels in designedRect_ and designedFont_. Place scales these maps to
 * the window's size and refits each text, on every resize and relayout.
 */
#include "ui/search_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/key_translation.h"
#include "ui/qt_text.h"
#include "ui/text_fit.h"
#include "ui/window_controls.h"

namespace tarvo::ui {
namespace {

// The 1024 x 768 design the rectangles are given in; Place scales it by the smaller of the two
// size ratios.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;
constexpr double kSmallestScale = 0.5;
// 1440 twips to the inch divided by 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15;  // at 96 dots per inch
// The grid's area in the window, and the row of buttons under it. The list
// is laid out in twips for about 800 x 533 pixels; it is drawn larger, to
// fill its area, so that the narrowest columns still show their headings.
constexpr int kGridLeft = 12;
constexpr int kGridTop = 12;
constexpr int kGridAreaWidth = 1000;
constexpr int kGridAreaHeight = 652;
constexpr int kButtonTop = 676;
constexpr int kButtonHeight = 84;
// The smaller of the two ratios, so the list fits both ways: for a list of about 800 x 533 pixels
// this is min(1000 / 800, 652 / 533), about min(1.25, 1.22) = 1.22, bound by the height.
const double kGridZoom = std::min(kGridAreaWidth / ((kSearchListLeft + kSearchListWidth) / kTwipsPerPixel),
                                  kGridAreaHeight / (kSearchListHeight / kTwipsPerPixel));
// Below the smallest size of the other texts, for a heading in a column
// narrower than the heading's word (the client list's 2 % price column).
constexpr double kSmallestCellPoints = 3;

QColor FromRgb(std::uint32_t v) {
    // The low byte is red, then green, then blue; the top byte is ignored, so 0x0000FF gives pure
    // red and 0xFF0000 pure blue.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// A serif face: Cambria where it is installed, else its metric twin or
// another serif.
QFont ListFont(double points, bool bold) {
    QFont f;
    f.setFamilies({"Cambria", "Caladea", "DejaVu Serif"});
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Twips to design pixels, already zoomed: 1500 twips is 100 pixels, about 122 at a zoom of 1.22.
int Px(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel * kGridZoom)); }

// One arrow up or down, two for a page.
QIcon ArrowIcon(bool down, bool page) {
    const int size = 48;
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int count = page ? 2 : 1;
    const double h = page ? 16 : 22;
    // Centres the stack in the 48-pixel square: a page is two 16-high triangles 4 apart starting
    // at (48 - 32 - 4) / 2 = 6, a single one is 22 high starting at 13.
    double top = (size - count * h - (count - 1) * 4) / 2;
    for (int i = 0; i < count; ++i, top += h + 4) {
        QPolygonF tri;
        // A down arrow has its flat edge on top and its point at the bottom centre; an up arrow is
        // the mirror.
        if (down)
            tri << QPointF(8, top) << QPointF(size - 8, top) << QPointF(size / 2.0, top + h);
        else
            tri << QPointF(size / 2.0, top) << QPointF(size - 8, top + h) << QPointF(8, top + h);
        p.drawPolygon(tri);
    }
    return QIcon(pix);
}

}  // namespace

SearchWindow::SearchWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("FrmSearch");
    setWindowTitle("Search");
    setFocusPolicy(Qt::StrongFocus);
    resize(kDesignWidth, kDesignHeight);

    // Page back, one back, one forward, page forward, top to bottom.
    ScrollButton(4, false, true)->setAccessibleName("Page Up");
    ScrollButton(2, false, false)->setAccessibleName("Up");
    ScrollButton(1, true, false)->setAccessibleName("Down");
    ScrollButton(3, true, true)->setAccessibleName("Page Down");
    // Slot i takes button order[i], so buttons 4, 2, 1, 3 sit at left 12, 140, 268 and 396, each
    // 120 wide with an 8-pixel gap.
    const std::array<int, 4> order = {4, 2, 1, 3};
    for (std::size_t i = 0; i < order.size(); ++i)
        designedRect_.insert(buttons_[static_cast<std::size_t>(order[i])],
                             QRect(kGridLeft + static_cast<int>(i) * 128, kButtonTop, 120, kButtonHeight));

    for (int n : {8, 9}) {
        auto* b = new QPushButton(n == 8 ? "Select" : "Exit", this);
        b->setObjectName(QString("Button%1").arg(n));
        b->setFocusPolicy(Qt::NoFocus);
        // Select and Exit sit to the right of the arrows; Exit ends at 1012, inside the 1024
        // design width.
        designedRect_.insert(b, QRect(n == 8 ? 620 : 822, kButtonTop, 190, kButtonHeight));
        designedFont_.insert(b, ListFont(13, true));
        buttons_[static_cast<std::size_t>(n)] = b;
    }
    // A click before Search_Show has bound a form does nothing.
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        if (form_) form_->Button1_Click();
    });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
        if (form_) form_->Button2_Click();
    });
    connect(buttons_[3], &QPushButton::clicked, this, [this] {
        if (form_) form_->Button3_Click();
    });
    connect(buttons_[4], &QPushButton::clicked, this, [this] {
        if (form_) form_->Button4_Click();
    });
    connect(buttons_[8], &QPushButton::clicked, this, [this] {
        if (form_) form_->ChooseButton_Click();
    });
    connect(buttons_[9], &QPushButton::clicked, this, [this] {
        if (form_) form_->ExitButton_Click();
    });
    Place();
}

QPushButton* SearchWindow::ScrollButton(int n, bool down, bool page) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString("Button%1").arg(n));
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(ArrowIcon(down, page));
    buttons_[static_cast<std::size_t>(n)] = b;
    return b;
}

QLabel* SearchWindow::Cell(int row, int column) const {
    // Rows and columns count from 1; slot 0 of each is never filled, and an index outside the grid
    // gives null.
    if (row < 1 || row > rows_ || column < 1 || column > kSearchColumns) return nullptr;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

QPushButton* SearchWindow::Button(int n) const {
    if (n < 1 || n > 9) return nullptr;
    return buttons_[static_cast<std::size_t>(n)];
}

std::vector<QWidget*> SearchWindow::TextControls() const {
    // The arrow buttons show only icons, so they are left out of text fitting; the cells follow
    // row by row.
    std::vector<QWidget*> out = {buttons_[8], buttons_[9]};
    for (int r = 1; r <= rows_; ++r)
        for (int k = 1; k <= kSearchColumns; ++k) out.push_back(Cell(r, k));
    return out;
}

void SearchWindow::Fit(QWidget* w) {
    const std::optional<TextRoom> room = TextRoomOf(w);
    // A widget without text room keeps whatever font it has.
    if (!room) return;
    QFont designed = designedFont_.value(w, w->font());
    designed.setPointSizeF(designed.pointSizeF() * scale_);
    const QString text = TextOf(w);
    QFont fitting = FittingFont(designed, text, *room);
    // Cells may need to go below the common size: the point size drops by half a point while the
    // text still overflows, stopping at kSmallestCellPoints even if it never fits.
    if (qobject_cast<QLabel*>(w))
        for (double size = fitting.pointSizeF() - 0.5; size >= kSmallestCellPoints && !TextFits(fitting, text, *room);
             size -= 0.5)
            fitting.setPointSizeF(size);
    // Setting only a changed font spares the widget a font change and its relayout on every
    // resize.
    if (w->font() != fitting) w->setFont(fitting);
}

// Every control at its designed place and font, times the window's scale.
void SearchWindow::Place() {
    // Example: 1280 x 800 gives min(1.25, 1.042) = 1.042; a window under half the design size
    // stays at 0.5 and is clipped.
    scale_ = std::max(kSmallestScale, std::min(double(width()) / kDesignWidth, double(height()) / kDesignHeight));
    // A wider screen than the design's shape: the form in its middle.
    const int margin = std::max(0, static_cast<int>((width() - kDesignWidth * scale_) / 2));
    for (auto it = designedRect_.cbegin(); it != designedRect_.cend(); ++it) {
        const QRect& d = it.value();
        // Both edges are rounded from design coordinates, not the width, so rectangles that touch
        // in the design still touch after scaling.
        const int left = margin + static_cast<int>(std::lround(d.left() * scale_));
        const int top = static_cast<int>(std::lround(d.top() * scale_));
        const int right = margin + static_cast<int>(std::lround((d.left() + d.width()) * scale_));
        const int bottom = static_cast<int>(std::lround((d.top() + d.height()) * scale_));
        it.key()->setGeometry(left, top, right - left, bottom - top);
    }
    // The arrow icons were drawn 48 pixels square and grow with the window.
    const int icon = static_cast<int>(std::lround(48 * scale_));
    for (int n = 1; n <= 4; ++n) buttons_[static_cast<std::size_t>(n)]->setIconSize(QSize(icon, icon));
    for (QWidget* w : TextControls()) Fit(w);
}

void SearchWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

// ---- the core's view ---------------------------------------------------------------------

void SearchWindow::Search_SetCloseButton(bool enable) { SetCloseButton(this, enable); }

void SearchWindow::Search_Layout(const SearchForm& form) {
    // The rows of the last opening go with it; the grid is built again.
    for (auto& row : cells_)
        for (QLabel* cell : row) {
            if (!cell) continue;
            designedRect_.remove(cell);
            designedFont_.remove(cell);
            delete cell;
        }
    // A form reporting more than kSearchMaxRows rows, or fewer than none, is held to the grid's
    // range.
    rows_ = std::clamp(form.Rows(), 0, kSearchMaxRows);
    // Row 0 is an unused slot so rows index from 1; each new row starts value-initialised, and its
    // empty slots are skipped when the grid is next torn down.
    cells_.assign(static_cast<std::size_t>(rows_ + 1), {});
    for (int r = 1; r <= rows_; ++r) {
        const int top = form.RowTop(r);
        for (int k = 1; k <= kSearchColumns; ++k) {
            auto* cell = new QLabel(this);
            cell->setObjectName(QString("Col%1_%2").arg(k).arg(r));
            cell->setWordWrap(true);
            cell->setMargin(1);
            cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // The window watches each cell for mouse presses, handled in eventFilter.
            cell->installEventFilter(this);
            const int left = form.ColumnLeft(k);
            const int x0 = Px(left), x1 = Px(left + form.ColumnWidth(k));
            // Rows a pitch apart with a one-pixel line between them (the
            // form's 10 twips), whatever the rounding.
            const int y0 = Px(top), y1 = std::max(y0 + 1, Px(top + form.RowPitch()) - 1);
            designedRect_.insert(cell, QRect(kGridLeft + x0, kGridTop + y0, x1 - x0, y1 - y0));
            // Row 1 is the heading row and is drawn bold.
            designedFont_.insert(cell, ListFont(form.FontSize() * kGridZoom, r == 1));
            cell->setText(FromCore(form.Cell(r, k)));
            // A column without width (columns 7 and 8 of the vendor list) shows nothing.
            cell->setVisible(x1 > x0);
            cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] = cell;
        }
    }
    // The form's captions break lines with CR LF; the label takes a bare LF.
    auto caption = [](const std::string& text) { return FromCore(text).replace("\r\n", "\n"); };
    // An empty caption leaves the button's current text as it was.
    if (!form.SelectCaption().empty()) buttons_[8]->setText(caption(form.SelectCaption()));
    if (!form.ExitCaption().empty()) buttons_[9]->setText(caption(form.ExitCaption()));
    // The new cells get their places and fitted fonts at the current scale.
    Place();
}

void SearchWindow::Search_Show(SearchForm& form) {
    // Only the address is kept: the form must stay alive while the window can still be clicked or
    // typed into.
    form_ = &form;
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void SearchWindow::Search_Update(const SearchForm& form) {
    const QColor back = FromRgb(form.BackColour());
    for (int r = 1; r <= rows_; ++r) {
        // Row 1 keeps its own palette; only entry rows take the form's back colour and row text
        // colour.
        const bool entryRow = r >= 2;
        const QColor text = FromRgb(form.RowTextColour(r));
        for (int k = 1; k <= kSearchColumns; ++k) {
            QLabel* cell = Cell(r, k);
            const QString shown = FromCore(form.Cell(r, k));
            // A changed text is the only thing set, so an unchanged cell does not relayout.
            if (cell->text() != shown) cell->setText(shown);
            if (entryRow) {
                QPalette p = cell->palette();
                p.setColor(QPalette::Window, back);
                p.setColor(QPalette::WindowText, text);
                cell->setPalette(p);
                cell->setAutoFillBackground(true);
            }
            // The selected row's first cell has the focus, as the form puts it.
            cell->setFrameShape(entryRow && r == form.Selected() && k == 1 ? QFrame::Box : QFrame::NoFrame);
            Fit(cell);
        }
    }
}

void SearchWindow::Search_Hide() { hide(); }

// ---- the cashier's keys and clicks ----------------------------------------------------

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    // Until a loaded form is bound, keys get the default widget handling.
    if (!form_ || !form_->IsLoaded()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int code = VirtualKeyCode(event->key(), event->modifiers());
    // A key with no translation (code 0) reaches no form but is still accepted, so it goes no
    // further.
    if (code != 0) form_->KeyDown(code, ShiftState(event->modifiers()));
    event->accept();
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    // A press on a cell focuses its row in the form and is consumed; the cell is found by a search
    // over the whole grid.
    if (event->type() == QEvent::MouseButtonPress && form_ && form_->IsLoaded()) {
        for (int r = 1; r <= rows_; ++r)
            for (int k = 1; k <= kSearchColumns; ++k)
                if (Cell(r, k) == watched) {
                    form_->Cell_Focus(r);
                    return true;
                }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvo::ui
