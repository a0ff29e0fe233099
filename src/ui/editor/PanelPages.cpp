// The layout of the parameter pages. Controls carry their designed names so
// that the language file and the control map find them; the texts here are
// the built-in German ones until a language file replaces them.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "setup/SetupSummary.h"
#include "ui/editor/CounterPage.h"
#include "ui/editor/ParameterPanel.h"

using namespace Qt::StringLiterals;

namespace quorva::editor {
namespace {

// Gives the default German caption of a check box by its control name. A name that is not in the
// table gets an empty string from QHash::value. Names that share a caption are the same option
// repeated on the object, area and sabotage pages.
QString builtInCaption(QStringView name) {
    // clang-format off
    static const QHash<QString, QString> texts = {
        {u"LMDCheckBox1"_s, u"max. Objektgrösse auswerten"_s},
        {u"LMDCheckBox2"_s, u"Schattenfilter"_s},
        {u"LMDCheckBox3"_s, u"Morphen"_s},
        {u"LMDCheckBox4"_s, u"Statistik"_s},
        {u"LMDCheckBox5"_s, u"Personenfilter"_s},
        {u"LMDCheckBox6"_s, u"Referenzfläche"_s},
        {u"LMDCheckBox12"_s, u"Referenzfläche"_s},
        {u"LMDCheckBox7"_s, u"Alarmrelais schalten"_s},
        {u"LMDCheckBox13"_s, u"Alarmrelais schalten"_s},
        {u"LMDCheckBox19"_s, u"Alarmrelais schalten"_s},
        {u"LMDCheckBox8"_s, u"Alarmrelais ist Öffnerkontakt"_s},
        {u"LMDCheckBox14"_s, u"Alarmrelais ist Öffnerkontakt"_s},
        {u"LMDCheckBox20"_s, u"Alarmrelais ist Öffnerkontakt"_s},
        {u"LMDCheckBox9"_s, u"Externen Kontakt auswerten"_s},
        {u"LMDCheckBox15"_s, u"Externen Kontakt auswerten"_s},
        {u"LMDCheckBox21"_s, u"Externen Kontakt auswerten"_s},
        {u"LMDCheckBox10"_s, u"Externer Kontakt ist Öffnerkontakt"_s},
        {u"LMDCheckBox16"_s, u"Externer Kontakt ist Öffnerkontakt"_s},
        {u"LMDCheckBox22"_s, u"Externer Kontakt ist Öffnerkontakt"_s},
        {u"LMDCheckBox11"_s, u"Objektmodus aktiv"_s},
        {u"LMDCheckBox17"_s, u"Flächenmode aktiv"_s},
        {u"LMDCheckBox18"_s, u"Sabotageerkennung aktiv"_s},
        {u"LMDCheckBox23"_s, u"aktivieren"_s},
    };
    // clang-format on
    return texts.value(name.toString());
}

// A sunken horizontal line that separates the sections of a page.
QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The shared outer layout of each parameter page: 10 pixel side margins, 8 pixel top and bottom
// margins, and 4 pixels between rows.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(4);
    return v;
}

// The label-and-control grid. Labels sit in column 0, controls in column 1, and optional value
// labels in column 2; only column 1 stretches, so the controls take the spare width.
QGridLayout* grid() {
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);
    g->setColumnStretch(1, 1);
    return g;
}

// Looks up a control's table entry by name. Every name passed here must exist in the control
// table; Q_ASSERT checks this only in builds where assertions are on.
const PanelControl& ctl(QStringView name) {
    const PanelControl* c = panelControl(name);
    Q_ASSERT(c);
    return *c;
}

}  // namespace

// Every label is stored in m_controls under its object name, so later lookups by name find it.
// Headings are the same label with a bold font.
QLabel* ParameterPanel::label(const QString& name, const QString& text, QWidget* parent,
                              bool heading) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (heading) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    m_controls.insert(name, l);
    return l;
}

// A plain tool button that is registered by name like the table controls. Its kind, range and
// caption come from the arguments and not from the control table.
QToolButton* ParameterPanel::button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    m_controls.insert(name, b);
    return b;
}

// Creates the widget a table entry describes and registers it by name. Ranges come from the
// entry's minimum and maximum.
QWidget* ParameterPanel::control(const PanelControl& c, QWidget* parent) {
    const QString name = c.name.toString();
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::Check:
            w = new QCheckBox(builtInCaption(c.name), parent);
            break;
        // Toggle buttons get no text here; the direction ring puts an arrow on each of its buttons
        // afterwards.
        case ControlKind::Toggle: {
            auto* b = new QToolButton(parent);
            b->setCheckable(true);
            w = b;
            break;
        }
        case ControlKind::Spin: {
            auto* s = new QSpinBox(parent);
            s->setRange(c.minimum, c.maximum);
            s->setMinimumWidth(56);
            w = s;
            break;
        }
        case ControlKind::ScrollBar: {
            auto* s = new QScrollBar(Qt::Horizontal, parent);
            s->setRange(c.minimum, c.maximum);
            s->setPageStep(10);
            w = s;
            break;
        }
        case ControlKind::TrackBar: {
            auto* s = new QSlider(Qt::Horizontal, parent);
            s->setRange(c.minimum, c.maximum);
            // The page step depends on the span. For example, a 0..5 bar moves by 1 per page,
            // while a 0..100 bar moves by 10.
            s->setPageStep(c.maximum - c.minimum > 20 ? 10 : 1);
            w = s;
            break;
        }
        case ControlKind::Combo: {
            auto* box = new QComboBox(parent);
            // Only the SabotageDelays list selects the sabotage delays; any other list value gets
            // the reset times. Each item shows its number of seconds with an "s" suffix.
            if (c.list == ValueList::SabotageDelays)
                for (int s : kSabotageDelays) box->addItem(u"%1s"_s.arg(s));
            else
                for (int s : kResetTimes) box->addItem(u"%1s"_s.arg(s));
            w = box;
            break;
        }
        // The control is a plain container holding three radio buttons, so its value lives in
        // m_trackGroup. Button ids 0, 1 and 2 stand for "Aus", "Schwach" and "Stark".
        case ControlKind::Radio: {
            w = new QWidget(parent);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            m_trackGroup = new QButtonGroup(w);
            const QString items[3] = {u"Aus"_s, u"Schwach"_s, u"Stark"_s};
            for (int i = 0; i < 3; ++i) {
                auto* r = new QRadioButton(items[i], w);
                m_trackGroup->addButton(r, i);
                h->addWidget(r);
            }
            h->addStretch(1);
            break;
        }
    }
    // For a Radio control the name and the registration go to the container, not to the buttons.
    w->setObjectName(name);
    m_controls.insert(name, w);
    return w;
}

// Builds one grid row: a caption label, the control, and, when the table entry names one, a value
// label in column 2. The value label starts empty and is at least 42 pixels wide.
void ParameterPanel::addRow(QGridLayout* g, int row, const QString& labelName, const QString& text,
                            const PanelControl& c, QWidget* page) {
    g->addWidget(label(labelName, text, page), row, 0);
    g->addWidget(control(c, page), row, 1);
    if (!c.valueLabel.isEmpty()) {
        QLabel* value = label(c.valueLabel.toString(), QString(), page);
        value->setMinimumWidth(42);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(value, row, 2);
    }
}

// The main area page. It has the foreground sizes and sensitivity, the background block, the
// filter boxes, the binary filter bar with its scale, the noise size bar and the track radio
// group.
QWidget* ParameterPanel::buildMainPage() {
    auto* page = new QWidget;
    page->setObjectName(u"LMDTabSheet1"_s);
    QVBoxLayout* v = pageLayout(page);

    v->addWidget(label(u"LMDSimpleLabel6"_s, u"VORDERGRUND"_s, page, true));
    QGridLayout* front = grid();
    addRow(front, 0, u"LMDSimpleLabel4"_s, u"max. Objektgrösse"_s, ctl(u"LMDScrollBar1"), page);
    addRow(front, 1, u"LMDSimpleLabel9"_s, u"min. Objektgrösse"_s, ctl(u"LMDScrollBar2"), page);
    front->addWidget(label(u"LMDSimpleLabel11"_s, u"Empfindlichkeit"_s, page), 2, 0);
    // Aligned left so the spin box keeps its own width instead of stretching across column 1.
    front->addWidget(control(ctl(u"LMDSpinEdit1"), page), 2, 1, Qt::AlignLeft);
    v->addLayout(front);

    // The background section sits in its own frame, kept in m_backPanel, so it can be shown or
    // hidden as one piece.
    m_backPanel = new QFrame(page);
    m_backPanel->setObjectName(u"LMDBackPanel9"_s);
    auto* back = new QVBoxLayout(m_backPanel);
    back->setContentsMargins(0, 6, 0, 0);
    back->setSpacing(4);
    back->addWidget(separator(m_backPanel));
    back->addWidget(label(u"LMDSimpleLabel15"_s, u"HINTERGRUND"_s, m_backPanel, true));
    QGridLayout* bg = grid();
    addRow(bg, 0, u"LMDSimpleLabel16"_s, u"max. Objektgrösse"_s, ctl(u"LMDScrollBar3"),
           m_backPanel);
    addRow(bg, 1, u"LMDSimpleLabel19"_s, u"min. Objektgrösse"_s, ctl(u"LMDScrollBar4"),
           m_backPanel);
    bg->addWidget(label(u"LMDSimpleLabel21"_s, u"Empfindlichkeit"_s, m_backPanel), 2, 0);
    bg->addWidget(control(ctl(u"LMDSpinEdit2"), m_backPanel), 2, 1, Qt::AlignLeft);
    back->addLayout(bg);
    v->addWidget(m_backPanel);

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel25"_s, u"FILTER"_s, page, true));
    auto* checks = new QGridLayout;
    checks->addWidget(control(ctl(u"LMDCheckBox1"), page), 0, 0, 1, 2);
    checks->addWidget(control(ctl(u"LMDCheckBox2"), page), 1, 0);
    checks->addWidget(control(ctl(u"LMDCheckBox3"), page), 1, 1);
    checks->addWidget(control(ctl(u"LMDCheckBox4"), page), 2, 0);
    v->addLayout(checks);

    QGridLayout* filters = grid();
    filters->addWidget(label(u"LMDSimpleLabel77"_s, u"Binärfilter"_s, page), 0, 0);
    filters->addWidget(control(ctl(u"LMDTrackBar7"), page), 0, 1);
    // "Aus", "Kurz" and "Lang" under the positions 0, 1 and 5 of the bar.
    auto* scale = new QGridLayout;
    scale->setContentsMargins(0, 0, 0, 0);
    // Six equal columns split the bar's width into sixths, which places each caption under its bar
    // position.
    for (int i = 0; i < 6; ++i) scale->setColumnStretch(i, 1);
    scale->addWidget(label(u"Label10"_s, u"Aus"_s, page), 0, 0, Qt::AlignLeft);
    scale->addWidget(label(u"Label11"_s, u"Kurz"_s, page), 0, 1, Qt::AlignLeft);
    scale->addWidget(label(u"Label12"_s, u"Lang"_s, page), 0, 5, Qt::AlignRight);
    filters->addLayout(scale, 1, 1);
    addRow(filters, 2, u"LMDSimpleLabel31"_s, u"Störgrösse"_s, ctl(u"LMDTrackBar2"), page);
    filters->addWidget(label(u"LMDSimpleLabel26"_s, u"Spur"_s, page), 3, 0);
    filters->addWidget(control(ctl(u"LMDRadioGroup1"), page), 3, 1, 1, 2);
    v->addLayout(filters);
    v->addStretch(1);
    return page;
}

// Builds the direction selector: a 3 x 3 grid with the eight toggle controls LMDSpeedButton7 to 14
// around an empty framed centre cell.
QWidget* ParameterPanel::buildDirectionRing(QWidget* page) {
    auto* ring = new QWidget(page);
    ring->setObjectName(u"DirectionRing"_s);
    auto* g = new QGridLayout(ring);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(2);
    // Flag order around the square: top-left, top, top-right, right,
    // bottom-right, bottom, bottom-left, left.
    static constexpr int kCells[8][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2},
                                         {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    static constexpr char16_t kArrows[8] = {u'\u2196', u'\u2191', u'\u2197', u'\u2192',
                                            u'\u2198', u'\u2193', u'\u2199', u'\u2190'};
    for (int i = 0; i < 8; ++i) {
        // The cast relies on these table entries being Toggle controls, which control() builds as
        // QToolButton. For example, i = 3 is LMDSpeedButton10, gets the right arrow and sits at
        // row 1, column 2.
        auto* b = static_cast<QToolButton*>(control(ctl(u"LMDSpeedButton%1"_s.arg(7 + i)), ring));
        b->setText(QString(QChar(kArrows[i])));
        b->setFixedSize(28, 24);
        g->addWidget(b, kCells[i][0], kCells[i][1]);
    }
    auto* centre = new QFrame(ring);
    centre->setFrameShape(QFrame::Box);
    centre->setFixedSize(28, 24);
    g->addWidget(centre, 1, 1);
    return ring;
}

// Builds a logic link row: two operand buttons showing "----", an "UND" label between them and a
// stretching status label. The buttons are registered by name but are not taken from the control
// table.
QWidget* ParameterPanel::buildLinkRow(QWidget* page, const QString& first, const QString& andLabel,
                                      const QString& second, const QString& status) {
    auto* row = new QWidget(page);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The object page's row, whose first button is LMDSpeedButton15, goes to m_operands[0]; any
    // other row, here the area page's, goes to m_operands[1].
    const std::size_t p = first == u"LMDSpeedButton15" ? 0 : 1;
    QToolButton* b1 = button(first, u"----"_s, row);
    QToolButton* b2 = button(second, u"----"_s, row);
    for (QToolButton* b : {b1, b2}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(96);
        // A click on either operand is passed to markOperand with the button that was clicked.
        connect(b, &QToolButton::clicked, this, [this, b] { markOperand(b); });
    }
    m_operands[p] = {b1, b2};
    h->addWidget(b1);
    h->addWidget(label(andLabel, u"UND"_s, row));
    h->addWidget(b2);
    h->addSpacing(8);
    h->addWidget(label(status, QString(), row), 1);
    return row;
}

// The object mode page. It has the detection count and match controls, the person and reference
// filters, the hidden delay group, the direction ring, the logic link, the alarm output and
// external contact options, and the SETUP button.
QWidget* ParameterPanel::buildObjectPage() {
    auto* page = new QWidget;
    page->setObjectName(u"LMDTabSheet2"_s);
    QVBoxLayout* v = pageLayout(page);
    v->addWidget(control(ctl(u"LMDCheckBox11"), page));

    QGridLayout* g = grid();
    g->addWidget(label(u"LMDSimpleLabel33"_s, u"Anzahl der Detektionen"_s, page), 0, 0);
    g->addWidget(control(ctl(u"LMDSpinEdit3"), page), 0, 1, Qt::AlignLeft);
    addRow(g, 1, u"LMDSimpleLabel36"_s, u"Objekt - Anzahl"_s, ctl(u"LMDTrackBar8"), page);
    addRow(g, 2, u"LMDSimpleLabel38"_s, u"Übereinstimmung"_s, ctl(u"LMDTrackBar3"), page);
    v->addLayout(g);
    auto* checks = new QHBoxLayout;
    checks->addWidget(control(ctl(u"LMDCheckBox5"), page));
    checks->addWidget(control(ctl(u"LMDCheckBox6"), page));
    v->addLayout(checks);

    // The detection delay is kept in the records but not offered.
    auto* delay = new QWidget(page);
    delay->setObjectName(u"DelayGroup"_s);
    QGridLayout* dg = grid();
    delay->setLayout(dg);
    dg->addWidget(label(u"LMDSimpleLabel27"_s, u"Detektionsverzögerung"_s, delay, true), 0, 0);
    dg->addWidget(control(ctl(u"LMDCheckBox23"), delay), 0, 1);
    addRow(dg, 1, u"LMDSimpleLabel28"_s, u"Zeitintervall"_s, ctl(u"LMDTrackBar1"), delay);
    addRow(dg, 2, u"LMDSimpleLabel78"_s, u"Anzahl der Alarme"_s, ctl(u"LMDTrackBar5"), delay);
    // The delay controls are still created and registered by name through control() and addRow,
    // only kept out of sight.
    delay->hide();
    v->addWidget(delay);

    v->addWidget(separator(page));
    auto* dir = new QHBoxLayout;
    auto* dirText = new QVBoxLayout;
    dirText->addWidget(label(u"LMDSimpleLabel40"_s, u"Richtungserkennung"_s, page, true));
    dirText->addWidget(label(u"LMDSimpleLabel39"_s, QString(), page));
    dirText->addStretch(1);
    dir->addLayout(dirText, 1);
    dir->addWidget(buildDirectionRing(page));
    v->addLayout(dir);

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel42"_s, u"Logische Verknüpfung"_s, page, true));
    v->addWidget(buildLinkRow(page, u"LMDSpeedButton15"_s, u"LMDSimpleLabel43"_s,
                              u"LMDSpeedButton16"_s, u"LMDSimpleLabel41"_s));

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel74"_s, u"Alarmausgabe"_s, page, true));
    QGridLayout* out = grid();
    out->addWidget(label(u"LMDSimpleLabel44"_s, u"Resetzeit interner Alarm"_s, page), 0, 0);
    out->addWidget(control(ctl(u"LMDComboBox1"), page), 0, 1, Qt::AlignLeft);
    out->addWidget(label(u"LMDSimpleLabel66"_s, u"Resetzeit Relais"_s, page), 1, 0);
    out->addWidget(control(ctl(u"LMDComboBox2"), page), 1, 1, Qt::AlignLeft);
    out->addWidget(control(ctl(u"LMDCheckBox7"), page), 2, 0, 1, 2);
    out->addWidget(control(ctl(u"LMDCheckBox8"), page), 3, 0, 1, 2);
    v->addLayout(out);
    v->addWidget(label(u"LMDSimpleLabel67"_s, u"Externer Kontakt"_s, page, true));
    v->addWidget(control(ctl(u"LMDCheckBox9"), page));
    v->addWidget(control(ctl(u"LMDCheckBox10"), page));
    v->addStretch(1);

    auto* bottom = new QHBoxLayout;
    // An empty bold label that takes the spare width of the bottom row; nothing on this page fills
    // it.
    bottom->addWidget(label(u"LMDSimpleLabel1"_s, QString(), page, true), 1);
    QToolButton* setup = button(u"LMDSpeedButton17"_s, u"SETUP"_s, page);
    setup->setMinimumWidth(90);
    // Each page's SETUP button emits the same alarmParametersRequested signal.
    connect(setup, &QToolButton::clicked, this, &ParameterPanel::alarmParametersRequested);
    bottom->addWidget(setup);
    v->addLayout(bottom);
    return page;
}

// The area mode page. It mirrors the object page's reference, logic link, alarm output and
// external contact sections with its own control names, and adds a network line at the bottom.
QWidget* ParameterPanel::buildAreaPage() {
    auto* page = new QWidget;
    page->setObjectName(u"LMDTabSheet3"_s);
    QVBoxLayout* v = pageLayout(page);
    v->addWidget(control(ctl(u"LMDCheckBox17"), page));
    v->addWidget(label(u"LMDSimpleLabel45"_s, u"FLÄCHE"_s, page, true));
    QGridLayout* g = grid();
    addRow(g, 0, u"LMDSimpleLabel48"_s, u"max. Fläche"_s, ctl(u"LMDScrollBar5"), page);
    addRow(g, 1, u"LMDSimpleLabel50"_s, u"min. Fläche"_s, ctl(u"LMDScrollBar6"), page);
    g->addWidget(label(u"LMDSimpleLabel54"_s, u"Empfindlichkeit"_s, page), 2, 0);
    g->addWidget(control(ctl(u"LMDSpinEdit4"), page), 2, 1, Qt::AlignLeft);
    g->addWidget(label(u"LMDSimpleLabel75"_s, u"Anzahl der Detektionen"_s, page), 3, 0);
    g->addWidget(control(ctl(u"LMDSpinEdit5"), page), 3, 1, Qt::AlignLeft);
    v->addLayout(g);
    v->addWidget(control(ctl(u"LMDCheckBox12"), page));

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel55"_s, u"Logische Verknüpfung"_s, page, true));
    v->addWidget(buildLinkRow(page, u"LMDSpeedButton18"_s, u"LMDSimpleLabel59"_s,
                              u"LMDSpeedButton19"_s, u"LMDSimpleLabel56"_s));

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel73"_s, u"Alarmausgabe"_s, page, true));
    QGridLayout* out = grid();
    out->addWidget(label(u"LMDSimpleLabel58"_s, u"Resetzeit interner Alarm"_s, page), 0, 0);
    out->addWidget(control(ctl(u"LMDComboBox4"), page), 0, 1, Qt::AlignLeft);
    out->addWidget(label(u"LMDSimpleLabel68"_s, u"Resetzeit Relais"_s, page), 1, 0);
    out->addWidget(control(ctl(u"LMDComboBox3"), page), 1, 1, Qt::AlignLeft);
    out->addWidget(control(ctl(u"LMDCheckBox13"), page), 2, 0, 1, 2);
    out->addWidget(control(ctl(u"LMDCheckBox14"), page), 3, 0, 1, 2);
    v->addLayout(out);
    v->addWidget(label(u"LMDSimpleLabel57"_s, u"Externer Kontakt"_s, page, true));
    v->addWidget(control(ctl(u"LMDCheckBox15"), page));
    v->addWidget(control(ctl(u"LMDCheckBox16"), page));
    v->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(u"LMDSimpleLabel69"_s, u"Netzwerk:"_s, page));
    bottom->addWidget(label(u"LMDSimpleLabel2"_s, QString(), page, true), 1);
    QToolButton* setup = button(u"LMDSpeedButton20"_s, u"SETUP"_s, page);
    setup->setMinimumWidth(90);
    connect(setup, &QToolButton::clicked, this, &ParameterPanel::alarmParametersRequested);
    bottom->addWidget(setup);
    v->addLayout(bottom);
    return page;
}

// The sabotage page: the threshold bar, the delay combo, the relay output and external contact
// options, and a network line at the bottom.
QWidget* ParameterPanel::buildSabotagePage() {
    auto* page = new QWidget;
    page->setObjectName(u"LMDTabSheet4"_s);
    QVBoxLayout* v = pageLayout(page);
    v->addWidget(control(ctl(u"LMDCheckBox18"), page));
    QGridLayout* g = grid();
    addRow(g, 0, u"LMDSimpleLabel60"_s, u"Alarmschwelle"_s, ctl(u"LMDTrackBar4"), page);
    g->addWidget(label(u"LMDSimpleLabel61"_s, u"Zeitintervall bis Sabotage"_s, page), 1, 0);
    g->addWidget(control(ctl(u"LMDComboBox6"), page), 1, 1, Qt::AlignLeft);
    v->addLayout(g);

    v->addWidget(separator(page));
    v->addWidget(label(u"LMDSimpleLabel76"_s, u"Alarmausgabe"_s, page, true));
    QGridLayout* out = grid();
    out->addWidget(label(u"LMDSimpleLabel65"_s, u"Resetzeit Relais"_s, page), 0, 0);
    out->addWidget(control(ctl(u"LMDComboBox5"), page), 0, 1, Qt::AlignLeft);
    out->addWidget(control(ctl(u"LMDCheckBox19"), page), 1, 0, 1, 2);
    out->addWidget(control(ctl(u"LMDCheckBox20"), page), 2, 0, 1, 2);
    v->addLayout(out);
    v->addWidget(label(u"LMDSimpleLabel70"_s, u"Externer Kontakt"_s, page, true));
    v->addWidget(control(ctl(u"LMDCheckBox21"), page));
    v->addWidget(control(ctl(u"LMDCheckBox22"), page));
    v->addWidget(label(u"LMDSimpleLabel72"_s, QString(), page));
    v->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(label(u"LMDSimpleLabel71"_s, u"Netzwerk:"_s, page));
    bottom->addWidget(label(u"LMDSimpleLabel5"_s, QString(), page, true), 1);
    QToolButton* setup = button(u"LMDSpeedButton21"_s, u"SETUP"_s, page);
    setup->setMinimumWidth(90);
    connect(setup, &QToolButton::clicked, this, &ParameterPanel::alarmParametersRequested);
    bottom->addWidget(setup);
    v->addLayout(bottom);
    return page;
}

// Fills the existing m_counterHolder instead of creating a new page, so m_counterHolder must
// already be set when this runs.
void ParameterPanel::buildCounterPage() {
    QWidget* page = m_counterHolder;
    QVBoxLayout* v = pageLayout(page);
    // The title the slot label shows in counter mode.
    QLabel* title = label(u"Label9"_s, u"ZÄHLER"_s, page, true);
    title->hide();
    // The counter page writes into the same SetupData as the panel.
    m_counterPage = new CounterPage(m_data, page);
    v->addWidget(m_counterPage);
    // The new page is handed out through counterPageBuilt, so its receiver can connect it and give
    // it its texts.
    Q_EMIT counterPageBuilt(m_counterPage);
}

}  // namespace quorva::editor
