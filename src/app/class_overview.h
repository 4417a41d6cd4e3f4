#pragma once
// The whole class of the open report file at a glance: one row per report in the report
// table's order and the content check's findings. Read through a second session on the same
// table files, so that the report on screen never moves while the class is walked.

#include <QString>
#include <memory>
#include <vector>

#include "check/class_overview.h"
#include "check/finding.h"
#include "report/report_session.h"

namespace qb6::app {

struct PupilRow {
    int position = 0;  // from 1
    QString surname;
    QString first_name;
    QString klasse;
    QString form_type;
    QString pdf_name;      // of its own PDF file, as one file per pupil names it
    QString Name() const;  // "Nachname, Vorname"
};

struct ClassOverview {
    std::vector<PupilRow> rows;
    std::vector<check::Finding> findings;

    // Whether the report at `position` has a finding of severity error or warning.
    bool HasFindings(int position) const;
};

// A second session on the tables `shown` has open, with the passwords already given for them;
// null when no file is open. Throws the engine's error when a table cannot be opened.
std::unique_ptr<ReportSession> OpenClassSession(ReportSession& shown);

// Walks all reports of the file `shown` has open. Empty when no file is open.
ClassOverview ReadClassOverview(ReportSession& shown);

// The grades of all reports of the file `shown` has open, with their figures and the check's
// findings per cell. A walk stopped by `progress` gives the reports read so far.
check::ClassOverview ReadGradeOverview(ReportSession& shown,
                                       const check::CheckProgress& progress = {});

}  // namespace qb6::app
