#include "ui/dial_setup_window.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "config/text_tables.h"
#include "data/log.h"
#include "platform/identity_store.h"
#include "ui/qt_background_runner.h"
#include "ui/qt_text.h"
#include "ui/register_box.h"
#include "ui/startup_window.h"

namespace tarvo::ui {

namespace {

// The form's texts are the core's windows-1252.
QString Text(const std::string& core) { return FromCore(core); }

// What the frame and the layout's margins take of frmDialUp's width, with
// room to spare.
constexpr int kDialUpSideRoom = 64;

// A top-level window whose close box (and Escape, with `escapeCloses`) runs
// `onClose` instead of closing. As the register's other windows, it draws its own title in a
// strip (a bare X session has no window manager to give it a title bar or a
// place) and stands in the middle of the screen, sized to what it holds.
class SetupWindow : public QWidget {
public:
    explicit SetupWindow(std::function<void()> onClose, bool escapeCloses = false)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
          onClose_(std::move(onClose)),
          escapeCloses_(escapeCloses) {
        QFrame* frame = AddWindowFrame(this);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        title_ = AddTitleStrip(QString(), frame, column);
        body_ = new QWidget(frame);
        column->addWidget(body_);
    }
    QLabel* Title() const { return title_; }
    QWidget* Body() const { return body_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (onClose_) onClose_();
    }
    void showEvent(QShowEvent* event) override {
        CentreOnScreen(this);
        QWidget::showEvent(event);
    }
    // The line edits leave Escape to their window.
    void keyPressEvent(QKeyEvent* event) override {
        if (escapeCloses_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            if (onClose_) onClose_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onClose_;
    bool escapeCloses_ = false;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace

DialSetupWindows::DialSetupWindows(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    auto dialUp = std::make_unique<SetupWindow>([this] {
        if (form_) form_->Exit_Click();
    });
    dialUpTitle_ = dialUp->Title();
    dialUpTitle_->setObjectName("dialUpTitle");
    QWidget* dialUpBody = dialUp->Body();
    dialUp_ = std::move(dialUp);
    dialUp_->setObjectName("frmDialUp");
    dialUp_->setMinimumWidth(480);
    // As a box: no wider than three quarters of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialUp_->setMaximumWidth(std::max(480, screen->geometry().width() * 3 / 4));
    auto* layout = new QVBoxLayout(dialUpBody);
    message_ = new QLabel(dialUp_.get());
    message_->setObjectName("lblMessage");
    message_->setWordWrap(true);
    message_->setMinimumHeight(message_->fontMetrics().lineSpacing() * 3);
    layout->addWidget(message_);
    devices_ = new QComboBox(dialUp_.get());
    devices_->setObjectName("cboDevices");
    devices_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(devices_);
    auto* buttons = new QHBoxLayout;
    connect_ = new QPushButton(dialUp_.get());
    connect_->setObjectName("btnBeginCommunication");
    new_ = new QPushButton(dialUp_.get());
    new_->setObjectName("btnCreateNewConnection");
    exit_ = new QPushButton(dialUp_.get());
    exit_->setObjectName("btnExit");
    for (QPushButton* b : {connect_, new_, exit_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    QObject::connect(devices_, &QComboBox::currentIndexChanged, dialUp_.get(), [this](int index) {
        if (!updating_ && form_) form_->Entry_Chosen(index);
    });
    QObject::connect(connect_, &QPushButton::clicked, dialUp_.get(), [this] {
        if (form_) form_->Connect_Click();
    });
    QObject::connect(new_, &QPushButton::clicked, dialUp_.get(), [this] {
        if (form_) form_->New_Click();
    });
    QObject::connect(exit_, &QPushButton::clicked, dialUp_.get(), [this] {
        if (form_) form_->Exit_Click();
    });

    // Its close box, Cancel and Escape go back to frmDialUp keeping nothing:
    // on a bare X server Escape and Cancel are the only ways back.
    auto newDialUp = std::make_unique<SetupWindow>(
        [this] {
            if (form_) form_->NewCancel_Click();
        },
        true);
    newDialUpTitle_ = newDialUp->Title();
    newDialUpTitle_->setObjectName("newDialUpTitle");
    QWidget* newDialUpBody = newDialUp->Body();
    newDialUp_ = std::move(newDialUp);
    newDialUp_->setObjectName("frmNewDialUp");
    newDialUp_->setMinimumWidth(420);
    auto* form = new QFormLayout(newDialUpBody);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    nameLabel_ = new QLabel(newDialUp_.get());
    userLabel_ = new QLabel(newDialUp_.get());
    passwordLabel_ = new QLabel(newDialUp_.get());
    name_ = new QLineEdit(newDialUp_.get());
    name_->setObjectName("gDialUpName");
    user_ = new QLineEdit(newDialUp_.get());
    user_->setObjectName("gUsername");
    password_ = new QLineEdit(newDialUp_.get());
    password_->setObjectName("gPassword");
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(nameLabel_, name_);
    form->addRow(userLabel_, user_);
    form->addRow(passwordLabel_, password_);
    ok_ = new QPushButton(newDialUp_.get());
    ok_->setObjectName("btnOk");
    ok_->setDefault(true);
    cancel_ = new QPushButton(newDialUp_.get());
    cancel_->setObjectName("btnCancel");
    auto* newButtons = new QHBoxLayout;
    newButtons->addWidget(ok_);
    newButtons->addWidget(cancel_);
    form->addRow(newButtons);
    QObject::connect(ok_, &QPushButton::clicked, newDialUp_.get(), [this] {
        if (form_)
            form_->Ok_Click(name_->text().toStdString(), user_->text().toStdString(), password_->text().toStdString());
    });
    QObject::connect(cancel_, &QPushButton::clicked, newDialUp_.get(), [this] {
        if (form_) form_->NewCancel_Click();
    });
}

DialSetupWindows::~DialSetupWindows() = default;

void DialSetupWindows::Captions(const DialSetupCaptions& c) {
    if (captions_ == &c) return;
    captions_ = &c;
    dialUp_->setWindowTitle(Text(c.title));
    dialUpTitle_->setText(Text(c.title));
    connect_->setText(Text(c.connect));
    new_->setText(Text(c.newEntry));
    exit_->setText(Text(c.exit));
    newDialUp_->setWindowTitle(Text(c.newTitle));
    newDialUpTitle_->setText(Text(c.newTitle));
    nameLabel_->setText(Text(c.name));
    userLabel_->setText(Text(c.user));
    passwordLabel_->setText(Text(c.password));
    ok_->setText(Text(c.ok));
    cancel_->setText(Text(c.cancel));
}

void DialSetupWindows::Fill(const DialSetupForm& form) {
    updating_ = true;
    QStringList items;
    for (const std::string& e : form.Entries()) items << Text(e);
    QStringList shown;
    for (int i = 0; i < devices_->count(); ++i) shown << devices_->itemText(i);
    if (shown != items) {
        devices_->clear();
        devices_->addItems(items);
    }
    devices_->setPlaceholderText(Text(form.ListText()));
    devices_->setCurrentIndex(form.Chosen());
    updating_ = false;
}

void DialSetupWindows::DialSetup_Update(const DialSetupForm& form) {
    Captions(form.Captions());
    Fill(form);
    // A word wider than the window at its widest (a dial command's progress
    // bar) breaks where it must, so that the line stays inside the window.
    const QString message =
        BreakWordsWiderThan(Text(form.Message()), message_->font(), dialUp_->maximumWidth() - kDialUpSideRoom);
    if (message_->text() != message) {
        message_->setText(message);
        // A reason under the message may take more lines than the window
        // had (a dial command's own message): the line is given the height
        // its text needs at its width, and the window grows to show it whole,
        // in the middle still.
        const int threeLines = message_->fontMetrics().lineSpacing() * 3;
        if (dialUp_->isVisible()) {
            message_->setMinimumHeight(std::max(threeLines, message_->heightForWidth(message_->width())));
            // The layouts take the new height now, not at the next event.
            for (QWidget* w = message_->parentWidget(); w; w = w->parentWidget())
                if (w->layout()) w->layout()->activate();
            CentreOnScreen(dialUp_.get());
        } else {
            message_->setMinimumHeight(threeLines);
        }
    }
    connect_->setEnabled(form.ConnectEnabled());
    new_->setEnabled(form.NewEnabled());
    exit_->setEnabled(form.ExitEnabled());
    devices_->setEnabled(!form.Busy());
    const bool newShown = form.Window() == DialSetupForm::Shown::NewDialUp;
    if (!newShown) {
        // A new entry starts empty; the password is kept nowhere once saved.
        name_->clear();
        user_->clear();
        password_->clear();
    }
    dialUp_->setVisible(form.Window() == DialSetupForm::Shown::DialUp);
    newDialUp_->setVisible(newShown);
    if (newShown) name_->setFocus();
}

void DialSetupWindows::DialSetup_Box(const std::string& title, const std::string& text) {
    QWidget* parent = newDialUp_->isVisible() ? newDialUp_.get() : dialUp_.get();
    ShowMessageBox(parent, text, title);
}

void DialSetupWindows::DialSetup_End() {
    password_->clear();
    if (onEnd_) onEnd_();
}

std::vector<QWidget*> DialSetupWindows::TextControls() const {
    return {dialUpTitle_, message_,   connect_,       new_, exit_,  newDialUpTitle_,
            nameLabel_,   userLabel_, passwordLabel_, ok_,  cancel_};
}

int RunDialSetup(const std::string& programFolder) {
    IdentityStore identity(programFolder);
    identity.Load();
    const std::string terminal = identity.TerminalNumber();
    // The register's log, when this folder has a terminal.
    if (!terminal.empty()) Log_Open(programFolder + "/Files/" + terminal + ".LOG");
    if (std::string notice = identity.TakeNotice(); !notice.empty()) ProgramLog().Write(1, notice);

    TextTables tables;
    FillTextTables(tables);
    QtBackgroundRunner runner;
    DialSetupSetup setup;
    setup.programFolder = programFolder;
    setup.commands.connect = identity.Get("DialCommand");
    setup.commands.hangUp = identity.Get("HangUpCommand");
    setup.commands.passwordFolder = programFolder + "/Files";
    if (const std::string url = identity.Get("InternetCheckUrl"); !url.empty()) setup.internet.url = url;
    setup.runner = &runner;
    setup.tables = &tables;
    setup.language = DialSetup_Language(programFolder, terminal);

    FormFocus focus;  // every window takes the keyboard focus as it opens
    qApp->installEventFilter(&focus);
    DialSetupWindows windows([] { QApplication::exit(0); });
    DialSetupForm form(windows, setup);
    windows.SetForm(&form);
    form.Load();
    const int code = QApplication::exec();
    ProgramLog().Close();
    return code;
}

}  // namespace tarvo::ui
