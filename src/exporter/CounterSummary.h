#pragma once
// Today's and this month's counts out of a downloaded counter table.

#include <QDate>

#include "exporter/DeviceReading.h"
#include "records/CounterExport.h"

namespace quorva::exporter {

// The half of the table whose month is `today`'s month gives both sums; a
// table without that month gives zeros and month 0.
CounterSummary summariseCounters(const CounterData& data, const QDate& today);

}  // namespace quorva::exporter
