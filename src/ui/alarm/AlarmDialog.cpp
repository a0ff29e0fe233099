#include "ui/alarm/AlarmDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/AlarmCodes.h"
#include "alarm/CgiIni.h"
#include "setup/AlarmRules.h"
#include "ui/alarm/CodeGrid.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

using widgets::button;
using widgets::label;
using widgets::named;

constexpr int kCellWidth = 24;
const QString kClearQuestion = u"ACHTUNG: Alarmcodes werden gelöscht!\nFortfahren?"_s;

QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent) {
    return named(new QCheckBox(text, parent), name);
}

QLabel* heading(const QString& name, const QString& text, QWidget* parent) {
    QLabel* l = label(name, text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

void setChecked(QAbstractButton* b, bool on) {
    if (b->isChecked() != on) b->setChecked(on);
}

// Unchecks a radio button whose siblings are all unchecked as well.
void clearRadio(QRadioButton* b) {
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

// Sets an edit's text only when it differs, keeping the caret where it was:
// a refresh that runs while the operator types must not move it.
void setEditText(QLineEdit* e, const QString& text) {
    if (e->text() == text) return;
    const int caret = e->cursorPosition();
    e->setText(text);
    e->setCursorPosition(std::min(caret, static_cast<int>(e->text().size())));
}

// The twelve digit positions of the address edit, the mask's blanks included
// (its plain text drops them).
QString ipPositions(const QLineEdit* e) {
    QString s = e->displayText();
    s.remove(u'.');
    return s;
}

bool isPortKey(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace ||
           key == Qt::Key_Delete;
}

}  // namespace

AlarmDialog::AlarmDialog(SetupData& setup, const i18n::MessageTable& messages, Prompts& prompts,
                         const QString& programFolder, QWidget* parent)
    : QDialog(parent),
      m_data(setup),
      m_messages(messages),
      m_prompts(prompts),
      m_edit(std::make_unique<SetupData>()) {
    setObjectName(u"TAlarmF"_s);
    setWindowTitle(u"Alarmparameter"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tabs = named(new QTabWidget(this), u"LMDPageControl1"_s);
    m_tabs->addTab(buildAlarmCodesTab(), u"AlarmCodes"_s);
    m_tabs->addTab(buildPictureTab(), u"Alarm Picture"_s);

    // The main window sizes the dialog; where it is smaller than the
    // controls need, the content scrolls.
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(m_tabs, 1);
    auto* scroll = named(new QScrollArea(this), u"ContentFrame"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    resize(1270, 617);

    for (int i = 1; i <= 64; ++i) m_index->addItem(QString::number(i));
    m_commands->addItems(alarm::readCgiCommands(alarm::cgiIniPath(programFolder)));
    // Until the first show, the controls show the setup as it is.
    takeEditCopy();
}

AlarmDialog::~AlarmDialog() = default;

void AlarmDialog::setRemoteIpHandler(std::function<void()> handler) {
    m_remoteIp = std::move(handler);
    m_remoteIpButton->setEnabled(static_cast<bool>(m_remoteIp));
}

// ---- building ----------------------------------------------------------------------

QWidget* AlarmDialog::buildLeftColumn() {
    auto* column = new QWidget(this);
    // As wide as the code grids leave room for; longer captions of another
    // language widen it, and then the dialog scrolls.
    column->setMinimumWidth(250);
    column->setMaximumWidth(320);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* setupGroup = named(new QGroupBox(u"Zeitzone"_s, column), u"LMDGroupBox2"_s);
    auto* setupPanel = named(new QWidget(setupGroup), u"LMDButtonPanel3"_s);
    auto* sl = new QHBoxLayout(setupPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(1);
    m_setupButtons = new QButtonGroup(this);
    for (int z = 0; z < 2; ++z) {
        auto* b = new QToolButton(setupPanel);
        b->setText(u"Z%1"_s.arg(z + 1));
        b->setCheckable(true);
        b->setFixedSize(60, 30);
        m_setupButtons->addButton(b, z);
        sl->addWidget(b);
    }
    sl->addStretch(1);
    (new QVBoxLayout(setupGroup))->addWidget(setupPanel);
    connect(m_setupButtons, &QButtonGroup::idClicked, this, &AlarmDialog::selectSetup);

    auto* globalGroup =
        named(new QGroupBox(u"Globale Alarmparameter"_s, column), u"LMDGroupBox1"_s);
    m_relayBreak = checkBox(u"LMDCheckBox20"_s, u"Alarmrelais ist Öffnerkontakt"_s, globalGroup);
    m_contactBreak =
        checkBox(u"LMDCheckBox22"_s, u"Externer Kontakt ist Öffnerkontakt"_s, globalGroup);
    m_tcp = named(new QRadioButton(u"Alarm über TCP/IP"_s, globalGroup), u"LMDRadioButton1"_s);
    m_vds = named(new QRadioButton(u"VDS Protokoll aktiv"_s, globalGroup), u"LMDRadioButton2"_s);
    auto* gl = new QVBoxLayout(globalGroup);
    gl->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_relayBreak, m_contactBreak, m_tcp, m_vds})
        gl->addWidget(w);
    connect(m_relayBreak, &QCheckBox::clicked, this, [this](bool on) {
        global().relayBreakContact = on ? 1 : 0;
        refresh();
    });
    connect(m_contactBreak, &QCheckBox::clicked, this, [this](bool on) {
        global().contactBreakContact = on ? 1 : 0;
        refresh();
    });
    connect(m_tcp, &QRadioButton::clicked, this, [this] { reportingChosen(m_tcp); });
    connect(m_vds, &QRadioButton::clicked, this, [this] { reportingChosen(m_vds); });

    auto* areaGroup = named(new QGroupBox(u"Flächenparameter"_s, column), u"LMDGroupBox4"_s);
    auto* slotPanel = named(new QWidget(areaGroup), u"LMDButtonPanel1"_s);
    auto* al = new QHBoxLayout(slotPanel);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(1);
    m_slotButtons = new QButtonGroup(this);
    for (int a = 1; a <= 6; ++a) {
        auto* b = new QToolButton(slotPanel);
        b->setText(QString::number(a));
        b->setCheckable(true);
        b->setFixedSize(36, 30);
        m_slotButtons->addButton(b, a + 1);
        al->addWidget(b);
    }
    al->addStretch(1);
    connect(m_slotButtons, &QButtonGroup::idClicked, this, &AlarmDialog::selectSlot);
    m_areaLabel = heading(u"LMDSimpleLabel5"_s, {}, areaGroup);
    m_kindLabel = label(u"LMDSimpleLabel6"_s, {}, areaGroup);
    m_switchRelay = checkBox(u"LMDCheckBox1"_s, u"Alarmrelais schalten"_s, areaGroup);
    m_evalContact = checkBox(u"LMDCheckBox2"_s, u"Externen Kontakt auswerten"_s, areaGroup);
    m_networkAlarm = checkBox(u"LMDCheckBox3"_s, u"Alarmcode über Netzwerk senden"_s, areaGroup);
    m_videoStream = checkBox(u"LMDCheckBox4"_s, u"Videostream über Netzwerk senden"_s, areaGroup);
    m_videoStream->hide();
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_areaLabel);
    labels->addSpacing(10);
    labels->addWidget(m_kindLabel, 1);
    auto* avl = new QVBoxLayout(areaGroup);
    avl->setContentsMargins(6, 4, 6, 4);
    avl->addWidget(slotPanel);
    avl->addLayout(labels);
    for (QWidget* w : std::initializer_list<QWidget*>{m_switchRelay, m_evalContact, m_networkAlarm})
        avl->addWidget(w);
    connect(m_switchRelay, &QCheckBox::clicked, this, [this](bool on) {
        area().switchRelay = on ? 1 : 0;
        refresh();
    });
    connect(m_evalContact, &QCheckBox::clicked, this, [this](bool on) {
        area().evalExternalContact = on ? 1 : 0;
        refresh();
    });
    connect(m_networkAlarm, &QCheckBox::clicked, this, &AlarmDialog::networkAlarmChanged);
    connect(m_videoStream, &QCheckBox::toggled, this, &AlarmDialog::networkAlarmChanged);

    auto* ok = button(u"LMDSpeedButton6"_s, u"OK"_s, column);
    auto* take = button(u"LMDSpeedButton7"_s, u"Übernehmen"_s, column);
    auto* cancel = button(u"LMDSpeedButton8"_s, u"Abbruch"_s, column);
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(take, &QPushButton::clicked, this, [this] {
        apply();
        refresh();
        refillCodeGrids();
    });
    connect(cancel, &QPushButton::clicked, this, &AlarmDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(ok);
    buttons->addWidget(take);
    buttons->addWidget(cancel);

    v->addWidget(setupGroup);
    v->addWidget(globalGroup);
    v->addWidget(areaGroup);
    v->addStretch(1);
    v->addLayout(buttons);
    return column;
}

QWidget* AlarmDialog::buildAlarmCodesTab() {
    auto* tab = named(new QWidget(this), u"LMDTabSheet3"_s);

    auto* receiver = named(new QGroupBox(u"Empfänger"_s, tab), u"LMDGroupBox3"_s);
    m_ip = named(new QLineEdit(receiver), u"LMDMaskEdit1"_s);
    m_ip->setInputMask(u"999.999.999.999;_"_s);
    m_ip->setFixedWidth(130);
    m_ip->installEventFilter(this);
    m_port = named(new QLineEdit(receiver), u"LMDEdit1"_s);
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    m_port->installEventFilter(this);
    auto* rl = new QGridLayout(receiver);
    rl->addWidget(label(u"LMDSimpleLabel8"_s, u"IP-Adresse:"_s, receiver), 0, 0);
    rl->addWidget(m_ip, 0, 1);
    rl->addWidget(label(u"LMDSimpleLabel1"_s, u"Port:"_s, receiver), 1, 0);
    rl->addWidget(m_port, 1, 1, Qt::AlignLeft);

    m_managementGroup = named(new QGroupBox(u"Management System"_s, tab), u"LMDGroupBox9"_s);
    m_system = named(new QComboBox(m_managementGroup), u"ComboBox1"_s);
    for (int s = 0; s < alarm::kManagementSystems; ++s)
        m_system->addItem(alarm::managementSystemName(s));
    m_index = named(new QComboBox(m_managementGroup), u"ComboBox2"_s);
    m_index->setMaxVisibleItems(16);
    auto* ml = new QGridLayout(m_managementGroup);
    ml->addWidget(m_system, 0, 0, 1, 2);
    ml->addWidget(label(u"Label1"_s, u"Index"_s, m_managementGroup), 1, 0);
    ml->addWidget(m_index, 1, 1);
    connect(m_system, &QComboBox::activated, this, &AlarmDialog::managementSystemChosen);
    connect(m_index, &QComboBox::activated, this,
            [this](int item) { global().managementIndex = item; });

    m_cgiGroup = named(new QGroupBox(u"CGI - Command"_s, tab), u"LMDGroupBox10"_s);
    m_cgiOn = named(new QRadioButton(u"an"_s, m_cgiGroup), u"LMDRadioButton3"_s);
    m_cgiOff = named(new QRadioButton(u"aus"_s, m_cgiGroup), u"LMDRadioButton4"_s);
    auto* cl = new QVBoxLayout(m_cgiGroup);
    cl->addWidget(m_cgiOn);
    cl->addWidget(m_cgiOff);
    connect(m_cgiOn, &QRadioButton::clicked, this, [this] { reportingChosen(m_cgiOn); });
    connect(m_cgiOff, &QRadioButton::clicked, this, [this] { reportingChosen(m_cgiOff); });

    m_pages = named(new QStackedWidget(tab), u"LMDPageControl2"_s);
    m_codePage = buildCodePage();
    m_cgiPage = buildCgiPage();
    m_vdsPage = buildVdsPage();
    m_pages->addWidget(m_codePage);
    m_pages->addWidget(m_cgiPage);
    m_pages->addWidget(m_vdsPage);

    auto* top = new QHBoxLayout;
    top->addWidget(receiver);
    top->addWidget(m_managementGroup);
    top->addWidget(m_cgiGroup);
    top->addStretch(1);
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(top);
    v->addWidget(m_pages, 1);
    // Takes the room of the pages while a management system hides them.
    v->addStretch(0);
    return tab;
}

QWidget* AlarmDialog::buildCodePage() {
    auto* page = named(new QWidget, u"LMDTabSheet1"_s);
    m_areaLabel2 = label(u"LMDSimpleLabel7"_s, {}, page);
    m_ascii = new alarm::CodeGrid(u"StringGrid1"_s, kCellWidth, page);
    m_hex = new alarm::CodeGrid(u"StringGrid2"_s, kCellWidth, page);
    for (int c = 0; c < alarm::kCodeColumns; ++c) m_hex->cell(c)->setMaxLength(3);

    connect(m_ascii, &alarm::CodeGrid::cellTextEdited, this, [this](int c, const QString& text) {
        if (m_refreshing) return;
        const QString t = alarm::trimAsciiCell(text);
        if (t != text) m_ascii->cell(c)->setText(t);
    });
    connect(m_hex, &alarm::CodeGrid::cellTextEdited, this, [this](int c, const QString& text) {
        const QString t = alarm::trimHexCell(text);
        if (t != text) m_hex->cell(c)->setText(t);
    });
    connect(m_ascii, &alarm::CodeGrid::keyReleased, this, &AlarmDialog::asciiKeyReleased);
    connect(m_hex, &alarm::CodeGrid::keyReleased, this, &AlarmDialog::hexKeyReleased);
    for (alarm::CodeGrid* g : {m_ascii, m_hex}) {
        connect(g, &alarm::CodeGrid::focusEntered, this, [this] { refillCodeGrids(); });
        connect(g, &alarm::CodeGrid::focusLeft, this, [this] { refillCodeGrids(); });
    }

    m_clear = button(u"LMDSpeedButton1"_s, u"Löschen"_s, page);
    m_copyToggle = button(u"LMDSpeedButton2"_s, u"Alarmcodes kopieren"_s, page);
    m_copyToggle->setCheckable(true);
    connect(m_clear, &QPushButton::clicked, this, &AlarmDialog::clearCodeClicked);
    connect(m_copyToggle, &QPushButton::toggled, this, &AlarmDialog::copyPanelToggled);

    m_copyPanel = named(new QGroupBox(page), u"LMDGroupBox7"_s);
    m_copyFrom = named(new QComboBox(m_copyPanel), u"LMDComboBox4"_s);
    for (int a = 1; a <= 6; ++a) m_copyFrom->addItem(QString::number(a));
    auto* targets = new QHBoxLayout;
    for (int a = 0; a < 6; ++a) {
        m_copyTo[a] = checkBox(u"LMDCheckBox%1"_s.arg(a + 5), u"%1."_s.arg(a + 1), m_copyPanel);
        targets->addWidget(m_copyTo[a]);
    }
    targets->addStretch(1);
    auto* copy = button(u"LMDSpeedButton3"_s, u"Kopieren"_s, m_copyPanel);
    connect(copy, &QPushButton::clicked, this, &AlarmDialog::copyClicked);
    auto* pl = new QGridLayout(m_copyPanel);
    pl->addWidget(label(u"LMDSimpleLabel11"_s, u"Von Ereignisfeld"_s, m_copyPanel), 0, 0);
    pl->addWidget(m_copyFrom, 0, 1, Qt::AlignLeft);
    pl->addWidget(label(u"LMDSimpleLabel10"_s, u"nach Ereignisfeld"_s, m_copyPanel), 1, 0);
    pl->addLayout(targets, 1, 1);
    pl->addWidget(copy, 2, 1, Qt::AlignLeft);
    pl->setColumnStretch(2, 1);
    m_copyPanel->hide();

    auto* title = new QHBoxLayout;
    title->addWidget(heading(u"LMDSimpleLabel4"_s, u"Alarmcode über TCP/IP"_s, page));
    title->addSpacing(20);
    title->addWidget(m_areaLabel2);
    title->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_clear);
    actions->addWidget(m_copyToggle);
    actions->addStretch(1);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(title);
    v->addSpacing(6);
    v->addWidget(label(u"LMDSimpleLabel2"_s, u"ASCII"_s, page));
    v->addWidget(m_ascii);
    v->addWidget(label(u"LMDSimpleLabel3"_s, u"HEX"_s, page));
    v->addWidget(m_hex);
    v->addSpacing(6);
    v->addLayout(actions);
    v->addWidget(m_copyPanel);
    v->addStretch(1);
    return page;
}

QWidget* AlarmDialog::buildCgiPage() {
    auto* page = named(new QWidget, u"LMDTabSheet2"_s);
    auto* loginGroup = named(new QGroupBox(u"Login"_s, page), u"LMDGroupBox11"_s);
    m_login = checkBox(u"LMDCheckBox16"_s, u"Login"_s, loginGroup);
    m_user = named(new QLineEdit(loginGroup), u"LMDEdit3"_s);
    m_password = named(new QLineEdit(loginGroup), u"LMDEdit5"_s);
    for (QLineEdit* e : {m_user, m_password}) {
        e->setMaxLength(alarm::kCgiNameBytes);
        e->setFixedWidth(180);
    }
    auto* ll = new QGridLayout(loginGroup);
    ll->addWidget(m_login, 0, 0, 1, 2);
    ll->addWidget(label(u"LMDSimpleLabel43"_s, u"Benutzername :"_s, loginGroup), 1, 0);
    ll->addWidget(m_user, 1, 1);
    ll->addWidget(label(u"LMDSimpleLabel44"_s, u"Passwort :"_s, loginGroup), 2, 0);
    ll->addWidget(m_password, 2, 1);
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) {
        m_user->setEnabled(on);
        m_password->setEnabled(on);
    });

    m_commands = named(new QComboBox(page), u"ComboBox3"_s);
    m_commands->setMinimumWidth(420);
    m_commands->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* add = button(u"LMDSpeedButton5"_s, u"Add"_s, page);
    connect(add, &QPushButton::clicked, this, &AlarmDialog::addCgiCommand);
    m_cgiString = named(new QLineEdit(page), u"LMDEdit4"_s);
    m_cgiString->setMaxLength(alarm::kCgiStringBytes);

    auto* grid = new QGridLayout;
    grid->addWidget(label(u"Label2"_s, u"Commands:"_s, page), 0, 0);
    grid->addWidget(m_commands, 0, 1);
    grid->addWidget(add, 0, 2, Qt::AlignLeft);
    grid->addWidget(label(u"Label3"_s, u"CGI - String:"_s, page), 1, 0);
    grid->addWidget(m_cgiString, 1, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(u"LMDSimpleLabel18"_s, u"CGI - Code über TCP/IP"_s, page));
    v->addSpacing(6);
    v->addWidget(loginGroup, 0, Qt::AlignLeft);
    v->addLayout(grid);
    v->addStretch(1);
    return page;
}

QWidget* AlarmDialog::buildVdsPage() {
    auto* page = named(new QWidget, u"LMDTabSheet5"_s);
    auto* params = named(new QGroupBox(u"Globale Parameter"_s, page), u"LMDGroupBox5"_s);
    auto* bl = new QGridLayout(params);
    bl->addWidget(label(u"LMDSimpleLabel12"_s, u"Basisadressen:"_s, params), 0, 0, 1, 6);
    const auto hex = QRegularExpression(u"[0-9A-Fa-f]{0,2}"_s);
    for (int i = 0; i < 3; ++i) {
        m_base[i] = named(new QLineEdit(params), u"LMDMaskEdit%1"_s.arg(i + 2));
        m_base[i]->setMaxLength(2);
        m_base[i]->setFixedWidth(36);
        m_base[i]->setValidator(new QRegularExpressionValidator(hex, m_base[i]));
        m_base[i]->installEventFilter(this);
        bl->addWidget(new QLabel(u"%1."_s.arg(i + 1), params), 1, 2 * i);
        bl->addWidget(m_base[i], 1, 2 * i + 1);
    }
    bl->addWidget(label(u"LMDSimpleLabel13"_s, u"(Hex -Eingabe)"_s, params), 2, 0, 1, 6);
    m_sabotage = checkBox(u"LMDCheckBox11"_s, u"Sabotagealarm senden"_s, params);
    m_sabotage->hide();
    connect(m_sabotage, &QCheckBox::clicked, this, [this](bool on) {
        global().vdsSabotageAlarm = on ? 1 : 0;
        refresh();
    });

    auto* receiver = named(new QGroupBox(u"Empfänger"_s, page), u"LMDGroupBox6"_s);
    auto* types = named(new QWidget(receiver), u"LMDRadioGroup1"_s);
    auto* tl = new QVBoxLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    m_receiverType = new QButtonGroup(this);
    const QString typeNames[3] = {u"BZ"_s, u"GMZ"_s, u"DMD-4"_s};
    for (int t = 0; t < 3; ++t) {
        auto* r = new QRadioButton(typeNames[t], types);
        m_receiverType->addButton(r, t);
        tl->addWidget(r);
    }
    connect(m_receiverType, &QButtonGroup::idClicked, this, [this](int t) {
        global().vdsReceiverType = t;
        refresh();
    });
    m_clientAddress = named(new QComboBox(receiver), u"LMDLabeledListComboBox1"_s);
    for (int a = 1; a <= 8; ++a) m_clientAddress->addItem(QString::number(a));
    auto* clientLabel = new QLabel(u"Client - Adresse"_s, receiver);
    clientLabel->setBuddy(m_clientAddress);
    connect(m_clientAddress, &QComboBox::activated, this, [this](int a) {
        global().vdsClientAddress = a;
        refresh();
    });
    auto* rl = new QGridLayout(receiver);
    rl->addWidget(types, 0, 0, 2, 1);
    rl->addWidget(clientLabel, 0, 1);
    rl->addWidget(m_clientAddress, 1, 1, Qt::AlignTop);

    // The per-setup VDS switches exist but are not offered.
    auto* perSetup = named(new QGroupBox(u"Zeitzonenparameter"_s, page), u"LMDGroupBox12"_s);
    m_vdsAlarm = checkBox(u"LMDCheckBox12"_s, u"VDS-Alarm senden"_s, perSetup);
    m_preAlarm = checkBox(u"LMDCheckBox13"_s, u"Voralarm senden"_s, perSetup);
    m_globalAlarm = checkBox(u"LMDCheckBox14"_s, u"Globalen Alarm senden"_s, perSetup);
    auto* pl = new QVBoxLayout(perSetup);
    for (QCheckBox* c : {m_vdsAlarm, m_preAlarm, m_globalAlarm}) pl->addWidget(c);
    perSetup->hide();
    connect(m_vdsAlarm, &QCheckBox::clicked, this, [this](bool on) {
        global().vdsAlarm[m_setup] = on ? 1 : 0;
        refresh();
    });
    connect(m_preAlarm, &QCheckBox::clicked, this, [this](bool on) {
        global().vdsPreAlarm[m_setup] = on ? 1 : 0;
        refresh();
    });
    connect(m_globalAlarm, &QCheckBox::clicked, this, [this](bool on) {
        global().vdsGlobalAlarm[m_setup] = on ? 1 : 0;
        refresh();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(params);
    row->addWidget(receiver);
    row->addWidget(perSetup);
    row->addStretch(1);
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(u"LMDSimpleLabel9"_s, u"VDS - Protokoll"_s, page));
    v->addSpacing(6);
    v->addLayout(row);
    v->addStretch(1);
    return page;
}

QWidget* AlarmDialog::buildPictureTab() {
    auto* tab = named(new QWidget(this), u"LMDTabSheet4"_s);
    auto* group = named(new QGroupBox(u"Bild Setup"_s, tab), u"LMDGroupBox8"_s);
    m_objectFrame = checkBox(u"LMDCheckBox15"_s, u"Objektrahmen einblenden"_s, group);
    m_pictureCommand = named(new QLineEdit(group), u"LMDEdit2"_s);
    m_pictureCommand->setMaxLength(alarm::kPictureCommandBytes);
    m_pictureCommand->setMinimumWidth(320);
    m_pictureCommand->installEventFilter(this);
    m_remoteIpButton = button(u"LMDSpeedButton4"_s, u"Remote IP"_s, group);
    m_remoteIpButton->setEnabled(false);
    connect(m_remoteIpButton, &QPushButton::clicked, this, [this] {
        if (m_remoteIp) m_remoteIp();
    });
    connect(m_objectFrame, &QCheckBox::clicked, this, [this](bool on) {
        global().pictureObjectFrame = on ? 1 : 0;
        refresh();
    });
    auto* gl = new QGridLayout(group);
    gl->addWidget(m_objectFrame, 0, 0, 1, 2);
    gl->addWidget(label(u"LMDSimpleLabel17"_s, u"Bildkommando (DVR):"_s, group), 1, 0);
    gl->addWidget(m_pictureCommand, 1, 1);
    gl->addWidget(m_remoteIpButton, 2, 1, Qt::AlignLeft);
    auto* v = new QVBoxLayout(tab);
    v->addWidget(group, 0, Qt::AlignLeft);
    v->addStretch(1);
    return tab;
}

// ---- showing and refreshing ---------------------------------------------------------

GlobalBlock& AlarmDialog::global() {
    return m_edit->global;
}

AlarmArea& AlarmDialog::area() {
    return m_edit->setups[m_setup].banks[0].alarmArea[m_slot];
}

void AlarmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        takeEditCopy();
        m_tabs->setCurrentIndex(0);
    }
}

void AlarmDialog::takeEditCopy() {
    m_edit->setups[0] = m_data.setups[0];
    m_edit->setups[1] = m_data.setups[1];
    m_edit->global = m_data.global;
    // The edit copy may come from anywhere; the grids rely on whole codes.
    alarm::normaliseCodes(*m_edit);
    alarm::clampAlarmTexts(m_edit->global);
    m_setup = std::clamp(m_data.currentSetup, 0, 1);
    m_slot = std::clamp(m_data.currentSlot, 2, kSlots - 1);
    m_lastValidIp = alarm::receiverIpDigits(global().alarmReceiverIp);
    m_copyToggle->setChecked(false);
    refresh();
    loadCgiFields();
    m_ascii->setCurrentColumn(0);
    m_hex->setCurrentColumn(0);
    refillCodeGrids();
}

void AlarmDialog::refresh() {
    m_refreshing = true;
    const GlobalBlock& g = global();
    const AlarmArea& a = area();
    setChecked(m_setupButtons->button(m_setup), true);
    setChecked(m_slotButtons->button(m_slot), true);
    const QString areaText = m_messages.at(0) + u' ' + QString::number(m_slot - 1);
    m_areaLabel->setText(areaText);
    m_areaLabel2->setText(areaText);
    m_kindLabel->setText(a.mode == 3   ? m_messages.at(1)
                         : a.mode == 4 ? m_messages.at(2)
                         : a.mode == 5 ? u"Sabotage"_s
                                       : QString());

    setChecked(m_relayBreak, g.relayBreakContact == 1);
    setChecked(m_contactBreak, g.contactBreakContact == 1);
    setChecked(m_switchRelay, a.switchRelay == 1);
    setChecked(m_evalContact, a.evalExternalContact == 1);
    setChecked(m_networkAlarm, a.networkAlarm == 1);

    // Reporting method: radio buttons, the groups that go with TCP/IP, the page.
    const alarm::ReportingPage page = alarm::reportingPage(g);
    if (page == alarm::ReportingPage::Vds) {
        setChecked(m_vds, true);
    } else if (g.alarmOverTcp == 1) {
        setChecked(m_tcp, true);
        setChecked(g.cgiCommandOn == 1 ? m_cgiOn : m_cgiOff, true);
    } else {
        clearRadio(m_tcp);
        clearRadio(m_vds);
    }
    const bool tcp = page != alarm::ReportingPage::Vds;
    m_managementGroup->setVisible(tcp);
    m_cgiGroup->setVisible(tcp);
    m_pages->setCurrentWidget(page == alarm::ReportingPage::Vds   ? m_vdsPage
                              : page == alarm::ReportingPage::Cgi ? m_cgiPage
                                                                  : m_codePage);

    const QString ip = alarm::receiverIpDigits(g.alarmReceiverIp);
    if (ipPositions(m_ip) != ip) {
        const int caret = m_ip->cursorPosition();
        m_ip->setText(ip);
        m_ip->setCursorPosition(caret);
    }
    setEditText(m_port, QString::number(g.alarmReceiverPort));
    // A value outside a list (a file may bring one) shows the list's first item.
    const auto item = [](std::int32_t v, int count) {
        return v >= 0 && v < count ? static_cast<int>(v) : 0;
    };
    m_system->setCurrentIndex(item(g.managementSystem, alarm::kManagementSystems));
    m_index->setCurrentIndex(item(g.managementIndex, alarm::kManagementIndexes));
    applyManagementVisibility();

    if (QAbstractButton* b = m_receiverType->button(item(g.vdsReceiverType, 3)))
        setChecked(b, true);
    m_clientAddress->setCurrentIndex(item(g.vdsClientAddress, 8));
    for (int i = 0; i < 3; ++i) setEditText(m_base[i], alarm::baseAddressText(g.vdsBaseAddress[i]));
    setChecked(m_sabotage, g.vdsSabotageAlarm == 1);
    setChecked(m_vdsAlarm, g.vdsAlarm[m_setup] == 1);
    setChecked(m_preAlarm, g.vdsPreAlarm[m_setup] == 1);
    setChecked(m_globalAlarm, g.vdsGlobalAlarm[m_setup] == 1);

    setChecked(m_objectFrame, g.pictureObjectFrame == 1);
    setEditText(m_pictureCommand, alarm::pictureCommandText(g));
    m_refreshing = false;
}

// The CGI texts of the selected area and the login: loaded when the dialog is
// shown and when another area is chosen; stored only by "OK" and "Übernehmen".
void AlarmDialog::loadCgiFields() {
    const GlobalBlock& g = global();
    m_cgiString->setText(
        alarm::countedText(g.cgiString[m_setup][m_slot - 2], alarm::kCgiStringBytes));
    const bool login = g.cgiLoginOn == 1;
    m_login->setChecked(login);
    m_user->setText(login ? alarm::countedText(g.cgiUser, alarm::kCgiNameBytes) : QString());
    m_password->setText(login ? alarm::countedText(g.cgiPassword, alarm::kCgiNameBytes)
                              : QString());
    m_user->setEnabled(login);
    m_password->setEnabled(login);
}

void AlarmDialog::refillCodeGrids(bool keepCurrentHex) {
    m_refreshing = true;
    const AlarmArea& a = area();
    const int count = std::clamp(a.alarmCodeCount, 0, kAlarmCodes);
    for (int c = 0; c < alarm::kCodeColumns; ++c) {
        const std::int32_t code = c < count ? a.alarmCode[c] : kNoAlarmCode;
        m_ascii->setCellText(c, alarm::asciiCellText(code));
        if (!(keepCurrentHex && c == m_hex->currentColumn()))
            m_hex->setCellText(c, alarm::hexCellText(code));
    }
    m_refreshing = false;
}

void AlarmDialog::applyManagementVisibility() {
    const bool none = global().managementSystem <= 0;
    m_pages->setVisible(none);
    m_vds->setEnabled(none);
}

// ---- handlers ---------------------------------------------------------------------------

void AlarmDialog::selectSetup(int setup) {
    m_setup = std::clamp(setup, 0, 1);
    refresh();
    loadCgiFields();
    refillCodeGrids();
}

void AlarmDialog::selectSlot(int slot) {
    m_slot = std::clamp(slot, 2, kSlots - 1);
    if (m_copyToggle->isChecked()) copyPanelToggled(true);
    refresh();
    loadCgiFields();
    refillCodeGrids();
}

void AlarmDialog::reportingChosen(QAbstractButton* b) {
    using alarm::Reporting;
    if (b == m_tcp || b == m_cgiOff)
        alarm::setReporting(global(), Reporting::Tcp);
    else if (b == m_cgiOn)
        alarm::setReporting(global(), Reporting::TcpWithCgi);
    else if (b == m_vds)
        alarm::setReporting(global(), Reporting::Vds);
    refresh();
}

void AlarmDialog::networkAlarmChanged() {
    if (m_refreshing) return;
    area().networkAlarm = m_networkAlarm->isChecked() ? 1 : 0;
    refresh();
}

void AlarmDialog::managementSystemChosen(int item) {
    GlobalBlock& g = global();
    g.managementSystem = item;
    if (item == 0) m_index->setCurrentIndex(0);
    g.managementIndex = m_index->currentIndex();
    refresh();
}

bool AlarmDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_ip)
            receiverIpKeyReleased();
        else if (watched == m_port)
            receiverPortKeyReleased(key);
        else if (watched == m_pictureCommand) {
            alarm::storePictureCommand(global(), m_pictureCommand->text());
            refresh();
        } else {
            for (int i = 0; i < 3; ++i)
                if (watched == m_base[i]) baseAddressKeyReleased(i);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AlarmDialog::receiverIpKeyReleased() {
    const QString positions = ipPositions(m_ip);
    const alarm::ReceiverIpEdit r = alarm::correctReceiverIp(positions, m_lastValidIp);
    if (r.digits != positions) {
        const int caret = m_ip->cursorPosition();
        m_ip->setText(r.digits);
        m_ip->setCursorPosition(r.restoredOctet >= 0 ? 4 * r.restoredOctet : caret);
    }
    if (r.valid) {
        for (int o = 0; o < 4; ++o) global().alarmReceiverIp[o] = r.octets[o];
        m_lastValidIp = r.digits;
    }
}

void AlarmDialog::receiverPortKeyReleased(int key) {
    if (!isPortKey(key)) return;
    const bool emptied = m_port->text().isEmpty();
    global().alarmReceiverPort = alarm::correctReceiverPort(m_port->text());
    refresh();
    // The 0 an emptied edit shows is selected, so that the next digit replaces it.
    if (emptied) m_port->selectAll();
}

void AlarmDialog::baseAddressKeyReleased(int index) {
    std::int32_t& v = global().vdsBaseAddress[index];
    const bool emptied = m_base[index]->text().isEmpty();
    v = alarm::parseBaseAddress(m_base[index]->text(), v);
    refresh();
    if (emptied) m_base[index]->selectAll();
}

void AlarmDialog::asciiKeyReleased(int column, int key) {
    const alarm::GridStep step = alarm::asciiKeyReleased(
        area(), column, m_ascii->cell(column)->text(), key, m_ascii->edited(column));
    refillCodeGrids();
    if (step.column != column) m_ascii->setCurrentColumn(step.column);
}

void AlarmDialog::hexKeyReleased(int column, int key) {
    const alarm::GridStep step =
        alarm::hexKeyReleased(area(), column, m_hex->cell(column)->text(), key);
    refillCodeGrids(!step.refillCurrent);
    if (step.column != column) m_hex->setCurrentColumn(step.column);
}

void AlarmDialog::clearCodeClicked() {
    if (!m_prompts.askWarning(windowTitle(), kClearQuestion)) return;
    alarm::clearCode(area());
    refillCodeGrids();
}

void AlarmDialog::copyPanelToggled(bool open) {
    if (open) {
        m_copyFrom->setCurrentIndex(m_slot - 2);
        for (int a = 0; a < 6; ++a) {
            m_copyTo[a]->setChecked(false);
            m_copyTo[a]->setEnabled(a != m_slot - 2);
        }
    }
    m_copyPanel->setVisible(open);
}

void AlarmDialog::copyClicked() {
    unsigned targets = 0;
    for (int a = 0; a < 6; ++a)
        if (m_copyTo[a]->isChecked()) targets |= 1u << (a + 2);
    alarm::copyCode(m_edit->setups[m_setup].banks[0], m_copyFrom->currentIndex() + 2, targets);
    refresh();
    refillCodeGrids();
    m_copyToggle->setChecked(false);
}

void AlarmDialog::addCgiCommand() {
    m_cgiString->setText(m_cgiString->text() + m_commands->currentText());
}

void AlarmDialog::apply() {
    GlobalBlock& g = global();
    g.managementSystem = m_system->currentIndex();
    g.managementIndex = m_index->currentIndex();
    alarm::generateCodes(*m_edit);
    alarm::storeCountedText(g.cgiString[m_setup][m_slot - 2], alarm::kCgiStringBytes,
                            m_cgiString->text());
    if (m_login->isChecked()) {
        g.cgiLoginOn = 1;
        alarm::storeCountedText(g.cgiUser, alarm::kCgiNameBytes, m_user->text());
        alarm::storeCountedText(g.cgiPassword, alarm::kCgiNameBytes, m_password->text());
    } else {
        g.cgiLoginOn = 0;
        g.cgiUser[0] = 0;
        g.cgiPassword[0] = 0;
    }
    m_data.setups[0] = m_edit->setups[0];
    m_data.setups[1] = m_edit->setups[1];
    m_data.global = m_edit->global;
    Q_EMIT setupWritten();
}

void AlarmDialog::done(int result) {
    QDialog::done(result);
    Q_EMIT closed();
}

}  // namespace quorva
