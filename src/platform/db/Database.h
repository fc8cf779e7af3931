#pragma once

#include "ParamList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace karve::db {

class Connection;
class Query;
class Session;

// The database component: an alias that queries name, and a connection that
// is either adopted from a host's handle (never closed by us) or opened from
// the parameter list (then, and only then, the after-connect event runs).
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr, Session* session = nullptr);
    ~Database() override;

    QString databaseName() const { return m_alias; }
    void setDatabaseName(const QString& alias) { m_alias = alias; }
    QString driverName() const { return m_driver; }
    void setDriverName(const QString& driver) { m_driver = driver; }
    Session* session() const { return m_session; }

    // The parameter list can only be replaced while not connected.
    const ParamList& params() const { return m_params; }
    void setParams(const ParamList& params);

    bool connected() const { return m_connection != nullptr; }
    Connection* connection() const { return m_connection; }
    // Throws EDatabaseError when not connected.
    Connection* requireConnection() const;
    bool ownsConnection() const { return m_owned; }

    // Uses a host's open connection. Fails when the handle does not belong to
    // this component's session. Adopting raises no after-connect event.
    void adoptHandle(quintptr handle);
    // Forgets an adopted connection; closes one this component opened itself.
    void dropHandle();

    // Opens a connection of its own from the parameter list, then runs afterConnect.
    void open();
    // Closes every dataset using this component, then the connection (an adopted one is only
    // forgotten).
    void close();
    void closeDatasets();

    std::function<void(Database*)> afterConnect;

    // Datasets tell the component they are open on it, so closing it closes them.
    void attachDataset(Query* query);
    void detachDataset(Query* query);

private:
    Session* m_session;
    QString m_alias = QStringLiteral("Data_Base");
    QString m_driver = QStringLiteral("ORACLE");
    ParamList m_params;
    Connection* m_connection = nullptr;
    bool m_owned = false;
    QList<QPointer<Query>> m_datasets;
};

} // namespace karve::db
