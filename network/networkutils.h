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
    // True while one of the client processes of a reconfiguration is still running.
    bool isChanging() const;

signals:
    void restartSuccessed();
    // The profile was not changed, or not reactivated; `reason` names the step and what the
    // client said.
    void changeFailed(QString reason);

private:
    // How long one client step may take: "nmcli con up" itself waits up to 90 s for an
    // activation. Tests shorten it.
    static int stepTimeLimitMs;
    static constexpr int defaultStepTimeLimitMs = 120000;
    friend class MainWindowProbe;

    QProcess *client(const QStringList &arguments);
    void reactivate(const QString &uuid);
    void reportFailure(QProcess *process, const QString &detail);
    static QString crashDetail(const QProcess *process);
};

#endif // NETWORKUTILS_H
