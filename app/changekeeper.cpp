// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/changekeeper.h"

#include "core/changewatcher.h"
#include "core/clientlocale.h"
#include "core/stepend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QList>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

// Deliberate: glibc 2.36's header declares its functions without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace {
// What the program tells the keeper, a message each: "begun UUID LIMIT_MS", "step PID", "ended".
class Channel : public ChangeWatcher
{
public:
    explicit Channel(int socket)
        : socket(socket)
    {
    }

    void begun(const QString &uuid, int stepTimeLimitMs) override
    {
        send("begun " + uuid.toUtf8() + ' ' + QByteArray::number(stepTimeLimitMs));
    }
    void stepStarted(qint64 pid) override { send("step " + QByteArray::number(pid)); }
    void ended() override { send("ended"); }

private:
    void send(const QByteArray &message) const
    {
        // A keeper that has gone takes nothing, and the program goes on without it.
        ::send(socket, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
    }

    int socket;
};

qint64 nowMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The parent process of `pid`, from /proc; 0 when it cannot be read.
pid_t parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command name may hold blanks and parentheses: the fields follow the last ')'.
    const QByteArray line = stat.readAll();
    return pid_t(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

// A change as the keeper has heard of it.
struct Change
{
    QString uuid; // empty: none under way
    int timeLimitMs = 0; // of each step
    int step = -1; // a pidfd of the step that runs, or -1
    qint64 stepDeadlineMs = 0;

    void forgetStep()
    {
        if (step >= 0)
            ::close(step);
        step = -1;
    }

    void take(const QByteArray &message)
    {
        const QList<QByteArray> words = message.split(' ');
        if (words.value(0) == "begun") {
            forgetStep();
            uuid = QString::fromUtf8(words.value(1));
            timeLimitMs = words.value(2).toInt();
        } else if (words.value(0) == "step") {
            forgetStep();
            const qint64 pid = words.value(1).toLongLong();
            stepDeadlineMs = nowMs() + timeLimitMs;
            step = ::pidfd_open(pid_t(pid), 0);
            // A step that has ended already may have given its number to another process: the
            // program's step is the keeper's sibling, a child of the program or, once that has
            // gone, of whoever took both.
            if (step >= 0 && parentOf(pid) != ::getppid())
                forgetStep();
        } else if (words.value(0) == "ended") {
            forgetStep();
            uuid.clear();
        }
    }
};

// Nothing to do: the handler only keeps the signal's default action, the end, from happening.
void holdOn(int) { }

// The keeper outlives the signals that end a session, and its output may go to a pipe whose
// reader has gone.
void holdOnThroughTheEnd()
{
    struct sigaction action = {};
    action.sa_handler = holdOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : { SIGTERM, SIGHUP, SIGINT })
        ::sigaction(signal, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

// Waits for the step that was running when the program went, and kills it at its time limit:
// it may still change the profile, and must not do so after the reactivation.
void waitForStep(Change &change)
{
    pollfd step { change.step, POLLIN, 0 };
    for (;;) {
        const qint64 left = std::max<qint64>(0, change.stepDeadlineMs - nowMs());
        const int ready = ::poll(&step, 1, int(left));
        if (ready > 0)
            break;
        if (ready == 0) {
            qDebug() << "the step still running after its time limit is killed";
            ::pidfd_send_signal(change.step, SIGKILL, nullptr, 0);
            ::poll(&step, 1, 1000);
            break;
        }
        if (errno != EINTR)
            break;
    }
    change.forgetStep();
}

StepEnd reactivate(const QString &uuid, int timeLimitMs)
{
    StepEnd end;
    end.command = QStringLiteral("nmcli con up");
    end.timeLimitMs = timeLimitMs;
    QProcess up;
    up.setProcessEnvironment(clientEnvironment());
    up.start(QStringLiteral("nmcli"), { QStringLiteral("con"), QStringLiteral("up"), uuid });
    if (!up.waitForStarted(timeLimitMs)) {
        end.kind = StepEnd::Kind::FailedToStart;
        end.errorString = up.errorString();
        return end;
    }
    if (!up.waitForFinished(timeLimitMs)) {
        up.kill();
        up.waitForFinished(1000);
        end.kind = StepEnd::Kind::TimedOut;
    } else if (up.exitStatus() == QProcess::CrashExit) {
        end.kind = StepEnd::Kind::Crashed;
        end.errorString = up.errorString();
    } else {
        end.exitCode = up.exitCode();
    }
    end.standardError = QString::fromLocal8Bit(up.readAllStandardError()).trimmed();
    return end;
}

void finish(Change &change, int &argc, char **argv)
{
    qDebug() << "the program ended during the DNS change: its keeper finishes it";
    if (change.step >= 0)
        waitForStep(change);
    const QCoreApplication app(argc, argv); // for the reactivation's QProcess
    const StepEnd end = reactivate(change.uuid, change.timeLimitMs);
    qDebug() << "the DNS change ended:"
             << (end.succeeded() ? QStringLiteral("the profile is reactivated") : end.text());
}

[[noreturn]] void keep(int socket, int &argc, char **argv)
{
    ::prctl(PR_SET_NAME, "veltrand-keeper");
    holdOnThroughTheEnd();
    Change change;
    QByteArray message(256, '\0');
    for (;;) {
        const ssize_t size = ::recv(socket, message.data(), size_t(message.size()), 0);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            break; // the program has ended
        change.take(message.left(int(size)));
    }
    if (!change.uuid.isEmpty())
        finish(change, argc, argv);
    // Nothing of the program's own end is the keeper's to run again: its exit handlers, its
    // buffers.
    ::_exit(0);
}
} // namespace

namespace ChangeKeeper {
void start(int &argc, char **argv)
{
    // Each message a packet of its own; neither end reaches a program that either process starts.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        keep(ends[1], argc, argv);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return;
    }
    static Channel channel(ends[0]);
    ChangeWatcher::install(&channel);
}
} // namespace ChangeKeeper
