#ifndef NETWORKUTILS_H
#define NETWORKUTILS_H

#include <QObject>
#include <QStringList>

// The program's operations on the system's network configuration.
class NetworkUtils : public QObject
{
    Q_OBJECT

public:
    explicit NetworkUtils(QObject *parent = nullptr);

    // "name:address" for every IPv4 address with a broadcast address, loopback excluded.
    QStringList getInterfaces();

signals:
    void restartSuccessed();
};

#endif // NETWORKUTILS_H
