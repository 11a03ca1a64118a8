#include "network/networkutils.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>

NetworkUtils::NetworkUtils(QObject *parent)
    : QObject(parent)
{
}

QStringList NetworkUtils::getInterfaces()
{
    QStringList result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        qDebug() << interface.name();
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QString address = entry.ip().toString();
            // Only IPv4 entries carry a broadcast address; point-to-point links have none either.
            if (address.isEmpty() || entry.ip().isLoopback()
                || entry.broadcast().toString().isEmpty())
                continue;
            qDebug() << address << entry.netmask().toString() << entry.broadcast().toString();
            result << interface.name() + QLatin1Char(':') + address;
        }
    }
    return result;
}
