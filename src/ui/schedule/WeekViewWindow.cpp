#include "ui/schedule/WeekViewWindow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Prompts.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {

namespace schedule {

WeekPictureView::WeekPictureView(QWidget* parent) : QWidget(parent) {
    setFixedSize(weekPictureSize());
}

void WeekPictureView::setWeek(const WeekModel& model, const WeekTexts& texts) {
    m_model = model;
    m_texts = texts;
    update();
}

void WeekPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintWeek(p, m_model, m_texts);
}

}  // namespace schedule

namespace {

// Message entries of the time zone editor's table that label the week view.
enum Entry {
    kTitle = 7,
    kSetupRow,
    kAreaRow,
    kSetup1,
    kSetup2,
    kBoth,
    kNone,
    kSavePng,
    kSaveSvg,
    kClose,
    kTwilight,
};

// The language file's text, or the program's own when the file has none.
QString textOr(const i18n::MessageTable& m, int entry, const QString& builtIn) {
    const QString t = m.at(entry);
    return t.isEmpty() ? builtIn : t;
}

}  // namespace

WeekViewWindow::WeekViewWindow(const SetupData& setup, std::function<const GlobalBlock&()> tables,
                               const i18n::MessageTable& messages, QWidget* parent)
    : QDialog(parent), m_data(setup), m_tables(std::move(tables)), m_messages(messages) {
    setObjectName(u"WeekView"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* top = new QVBoxLayout(this);
    m_view = new schedule::WeekPictureView(this);
    m_view->setObjectName(u"WeekPicture"_s);
    top->addWidget(m_view);
    auto* buttons = new QHBoxLayout;
    m_png = widgets::button(u"SavePng"_s, {}, this);
    m_svg = widgets::button(u"SaveSvg"_s, {}, this);
    m_close = widgets::button(u"Close"_s, {}, this);
    m_png->setEnabled(false);
    m_svg->setEnabled(false);
    buttons->addWidget(m_png);
    buttons->addWidget(m_svg);
    buttons->addStretch();
    buttons->addWidget(m_close);
    top->addLayout(buttons);
    connect(m_png, &QPushButton::clicked, this, [this] { save(false); });
    connect(m_svg, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    applyTexts();
}

void WeekViewWindow::setPrompts(Prompts* prompts, const QString& folder) {
    m_prompts = prompts;
    m_folder = folder;
    m_png->setEnabled(prompts != nullptr);
    m_svg->setEnabled(prompts != nullptr);
}

schedule::WeekTexts WeekViewWindow::texts() const {
    schedule::WeekTexts t = schedule::defaultWeekTexts();
    for (int d = 0; d < schedule::kDays; ++d) t.days[d] = textOr(m_messages, d, t.days[d]);
    t.setupRow = textOr(m_messages, kSetupRow, t.setupRow);
    t.areaRow = textOr(m_messages, kAreaRow, t.areaRow);
    t.setup1 = textOr(m_messages, kSetup1, t.setup1);
    t.setup2 = textOr(m_messages, kSetup2, t.setup2);
    t.both = textOr(m_messages, kBoth, t.both);
    t.none = textOr(m_messages, kNone, t.none);
    t.twilight = textOr(m_messages, kTwilight, t.twilight);
    t.title = textOr(m_messages, kTitle, t.title);
    return t;
}

void WeekViewWindow::applyTexts() {
    setWindowTitle(textOr(m_messages, kTitle, u"Wochenansicht"_s));
    m_png->setText(textOr(m_messages, kSavePng, u"Als PNG speichern..."_s));
    m_svg->setText(textOr(m_messages, kSaveSvg, u"Als SVG speichern..."_s));
    m_close->setText(textOr(m_messages, kClose, u"Schließen"_s));
}

void WeekViewWindow::refresh() {
    m_model = schedule::buildWeekModel(m_data, m_tables());
    m_view->setWeek(m_model, texts());
}

void WeekViewWindow::showEvent(QShowEvent* event) {
    applyTexts();
    refresh();
    QDialog::showEvent(event);
}

void WeekViewWindow::save(bool svg) {
    if (!m_prompts) return;
    const QString path =
        m_prompts->saveFileName(windowTitle(), m_folder, svg ? u"SVG (*.svg)"_s : u"PNG (*.png)"_s,
                                svg ? u"svg"_s : u"png"_s);
    if (!path.isEmpty()) {
        const QString error = schedule::saveWeekPicture(path, m_model, texts());
        if (!error.isEmpty()) m_prompts->message(Prompts::Icon::Error, windowTitle(), error);
    }
    // The file dialog's closing hands the focus back to whichever window the
    // system chooses, the time zone editor below us as often as not.
    raise();
    activateWindow();
}

}  // namespace quorva
