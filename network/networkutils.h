#ifndef NETWORKUTILS_H
#define NETWORKUTILS_H

#include "network/stepfailure.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// The program's operations on the system's network configuration.
class NetworkUtils : public QObject
{
    Q_OBJECT

public:
    explicit NetworkUtils(QObject *parent = nullptr);
    // Ends any reconfiguration still running without a word: no reactivation starts afterwards.
    ~NetworkUtils() override;

    // "name:address" for every IPv4 address with a broadcast address, loopback excluded.
    QStringList getInterfaces();

    // Makes `dns` the only IPv4 DNS server of the profile `uuid`, then reactivates the profile.
    // Returns at once; the outcome is one of the two signals.
    void changeDns(QHostAddress dns, QString uuid);
    // True while one of the client processes of a reconfiguration is still running.
    bool isChanging() const;

signals:
    void restartSuccessed();
    // The profile was not changed, or not reactivated; `failure` says which step and how.
    void changeFailed(StepFailure failure);

private:
    // How long one client step may take: "nmcli con up" itself waits up to 90 s for an
    // activation. Tests shorten it.
    static int stepTimeLimitMs;
    friend class MainWindowProbe;

    // Runs "nmcli con mod UUID SETTINGS...", then, once that has succeeded, "nmcli con up UUID";
    // any failure ends it with changeFailed, a good end with restartSuccessed.
    void reconfigure(const QString &uuid, const QStringList &settings);
    QProcess *client(const QStringList &arguments);
    void reactivate(const QString &uuid);
    // Calls `next` for a normal end with exit code 0, reports anything else.
    void onSuccess(QProcess *process, std::function<void()> next);
    void reportFailure(QProcess *process, StepFailure::Kind kind, int exitCode = 0);
};

#endif // NETWORKUTILS_H
