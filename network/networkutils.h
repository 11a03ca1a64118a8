#ifndef NETWORKUTILS_H
#define NETWORKUTILS_H

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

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
    // Gives the profile `uuid` its IPv4 DNS servers from the network again (no servers of its
    // own, automatic DNS on), then reactivates it. IPv6 settings are left as they are. Returns at
    // once; the outcome is one of the two restore signals.
    void restoreAutoDns(QString uuid);
    // Ends a restore still running without a word: nothing further starts or is reported.
    void abandonRestore();
    // True while one of the client processes of a reconfiguration is still running.
    bool isChanging() const;

signals:
    void restartSuccessed();
    // The profile was not changed, or not reactivated; `reason` names the step and what the
    // client said.
    void changeFailed(QString reason);
    void autoDnsRestored();
    // As changeFailed, for a restore.
    void restoreFailed(QString reason);

private:
    // How long one client step may take: "nmcli con up" itself waits up to 90 s for an
    // activation. Tests shorten it.
    static int stepTimeLimitMs;
    friend class MainWindowProbe;

    // The signals by which one kind of reconfiguration reports its end.
    struct Outcome
    {
        void (NetworkUtils::*succeeded)();
        void (NetworkUtils::*failed)(QString);
    };

    // Runs the modification `arguments` and, strictly after it has succeeded, reactivates `uuid`.
    void reconfigure(const QStringList &arguments, const QString &uuid, Outcome outcome);
    QProcess *client(const QStringList &arguments, Outcome outcome);
    void reactivate(const QString &uuid, Outcome outcome);
    void reportFailure(QProcess *process, const QString &detail, Outcome outcome);
    static QString crashDetail(const QProcess *process);
};

#endif // NETWORKUTILS_H
