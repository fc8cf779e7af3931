#pragma once

#include "ComparativePeriods.h"
#include "DetailFigure.h"
#include "DetailRowSource.h"
#include "IncomeStatementParameters.h"
#include "ParamList.h"

#include <functional>
#include <memory>

namespace karve::db {
class ConnectionInterrupt;
}

namespace karve::reports {

// Opens the detail of a printed figure: the statement's own pieces
// (conditions, joins, value lists, base date and date rule) read row by row
// instead of summed.
class StatementDetail {
public:
    using Interruptible = std::function<void(const std::shared_ptr<db::ConnectionInterrupt>&)>;

    // The parameters of the run a figure comes from: a single run's as they
    // are; a comparative column's with that column's period and base date
    // (its own end when baseDateFollowsPeriod, as the comparative reads it).
    // Throws karve::Exception when the column does not exist.
    static IncomeStatementParameters parametersFor(const IncomeStatementParameters& params,
                                                   PeriodSplit split, bool baseDateFollowsPeriod,
                                                   const DetailPeriod& period);

    // Opens the detail of figure under the parameters of its run (see
    // parametersFor) on a connection of its own made like the default
    // session's Data_Base. Throws karve::Exception for an empty warehouse
    // list, EDatabaseError for server failures. `interruptible` is given the
    // way to interrupt that connection as soon as it is open, before anything
    // is read on it (disarmed when the detail closes; what it throws leaves
    // here).
    static std::unique_ptr<DetailRowSource> open(const IncomeStatementParameters& params,
                                                 const DetailFigure& figure,
                                                 const Interruptible& interruptible = {});
    // The same, on a connection made with this driver and these parameters
    // (read on the window's thread from its Data_Base, opened on another).
    static std::unique_ptr<DetailRowSource> open(const QString& driver,
                                                 const db::ParamList& connectionParams,
                                                 const IncomeStatementParameters& params,
                                                 const DetailFigure& figure,
                                                 const Interruptible& interruptible = {});
};

} // namespace karve::reports
