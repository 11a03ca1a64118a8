// SPDX-License-Identifier: GPL-3.0-or-later
// A library that, preloaded into the program a test starts (LD_PRELOAD), keeps everything the
// program sends on loopback and answers its DNS queries there: a UDP socket connected to port 53
// of an address outside loopback (the apply's check of a built-in server) is connected to a name
// server of this library's own on 127.0.0.1 instead, which answers NOERROR; any other connection
// or datagram to an address outside loopback is refused with "Network unreachable". Each is told
// on standard error, "loopbackdns: ...", which the test reads with the program's output.
#include "dnsresponder.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
quint16 responderPort = 0; // once the name server listens

bool outsideLoopback(const sockaddr *address, socklen_t length)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) != 127;
    }
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        const bool mappedLoopback
            = IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
        return !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) && !mappedLoopback;
    }
    return false;
}

QByteArray addressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text,
                  sizeof text);
    else
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text,
                  sizeof text);
    return text;
}

quint16 portOf(const sockaddr *address)
{
    return ntohs(address->sa_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in *>(address)->sin_port
                     : reinterpret_cast<const sockaddr_in6 *>(address)->sin6_port);
}

bool isDatagramSocket(int fd)
{
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_DGRAM;
}

int refuse(const char *what, const sockaddr *address)
{
    std::fprintf(stderr, "loopbackdns: refused a %s to %s port %u\n", what,
                 addressText(address).constData(), portOf(address));
    errno = ENETUNREACH;
    return -1;
}

template<typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void startNameServer()
{
    // The program's children (the shell, nmcli, ping) are not to load it as well.
    qunsetenv("LD_PRELOAD");
    auto *responder = new DnsResponder(DnsResponder::Answer::NoError);
    responder->setParent(QCoreApplication::instance());
    if (responder->listen(QHostAddress::LocalHost))
        responderPort = responder->port();
    else
        std::fprintf(stderr, "loopbackdns: the name server cannot listen on 127.0.0.1\n");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startNameServer)

extern "C" int connect(int fd, const sockaddr *address, socklen_t length)
{
    static const auto real = next<int (*)(int, const sockaddr *, socklen_t)>("connect");
    if (!outsideLoopback(address, length))
        return real(fd, address, length);
    if (address->sa_family != AF_INET || portOf(address) != 53 || !isDatagramSocket(fd)
        || responderPort == 0)
        return refuse("connection", address);
    std::fprintf(stderr, "loopbackdns: answers the DNS query to %s on 127.0.0.1\n",
                 addressText(address).constData());
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(responderPort);
    return real(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
}

extern "C" ssize_t sendto(int fd, const void *buffer, size_t size, int flags,
                          const sockaddr *address, socklen_t length)
{
    static const auto real
        = next<ssize_t (*)(int, const void *, size_t, int, const sockaddr *, socklen_t)>("sendto");
    if (outsideLoopback(address, length))
        return refuse("datagram", address);
    return real(fd, buffer, size, flags, address, length);
}

extern "C" ssize_t sendmsg(int fd, const msghdr *message, int flags)
{
    static const auto real = next<ssize_t (*)(int, const msghdr *, int)>("sendmsg");
    if (message
        && outsideLoopback(static_cast<const sockaddr *>(message->msg_name), message->msg_namelen))
        return refuse("datagram", static_cast<const sockaddr *>(message->msg_name));
    return real(fd, message, flags);
}
