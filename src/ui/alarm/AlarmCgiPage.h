#pragma once
// The page "CGI - Code über TCP/IP" of the alarm dialog (LMDTabSheet2): the
// login for the CGI request, the commands offered from Cgi.ini and the CGI
// string of the selected area. Unlike the other pages it keeps what is typed
// in its controls: the texts reach the edit copy only through store().

#include <QWidget>

#include "ui/alarm/AlarmEditCopy.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorva::alarm {

class AlarmCgiPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmCgiPage(AlarmEditCopy& edit, QWidget* parent = nullptr);

    // The commands "Add" appends to the CGI string.
    void addCommands(const QStringList& commands);
    // The selected area's CGI string and the login, from the edit copy.
    void load();
    // The CGI string into the selected area's record, and the login (cleared
    // when the box is off), in the edit copy.
    void store();

private:
    AlarmEditCopy& m_edit;
    QCheckBox* m_login = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_commands = nullptr;
    QLineEdit* m_cgiString = nullptr;
};

}  // namespace quorva::alarm
