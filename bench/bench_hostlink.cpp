// SPDX-License-Identifier: MIT
// A GetEnvValue request answered by the real mentaro-server process, beside a raw baseline:
// a process that does the same two Unix-socket connections and frames (the request out, the
// reply sent back while the request waits) and nothing else. Then the server's throughput
// with 1, 30 and 200 client processes sending at once.
#include "bus/MessageBus.h"
#include "hostlink/KdbDemonClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Shared by the benchmarks and set up in main before any of them runs: the bus client, the
// server's window handle as hex text for the load clients, the two raw socket paths, and the
// listener on which the raw client takes callbacks.
TkdbDemonClient *client = nullptr;
QString serverHandle;
std::string rawServerPath;
std::string rawClientPath;
int rawListener = -1;

// ---- the raw baseline: plain sockets, the bus's frame layout -------------------------------

bool fullWrite(int fd, const void *data, size_t size)
{
    // Loops until every byte is sent and retries on EINTR. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of SIGPIPE. Any error or zero-byte send yields false.
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t put = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool fullRead(int fd, void *data, size_t size)
{
    // Reads exactly size bytes. A zero return means the peer closed before everything arrived, so
    // a short message counts as a failure, as does any error other than EINTR.
    char *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

sockaddr_un address(const std::string &path)
{
    // Zero-initialised so the path stays NUL-terminated; a path longer than sun_path minus one
    // byte is cut short.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    return a;
}

int listenOn(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = address(path);
    ::unlink(path.c_str());
    // bind fails on an existing path, hence the unlink just above. Any bind or listen failure
    // aborts the program. Up to 64 connections may wait to be accepted.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(fd, 64) != 0) {
        std::abort();
    }
    return fd;
}

int connectTo(const std::string &path)
{
    // Returns -1 instead of aborting when nobody listens, so each caller decides what a missing
    // peer means.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = address(path);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray frame(quint32 dwData, const QByteArray &block)
{
    // A 16-byte header of four 32-bit words in host byte order, followed by the block. The third
    // word is the caller's dwData and the fourth is the block's length; a 4-byte block gives 20
    // bytes in all.
    QByteArray bytes(16, '\0');
    const quint32 header[4] = {0x4A, 1, dwData, static_cast<quint32>(block.size())};
    std::memcpy(bytes.data(), header, sizeof header);
    return bytes + block;
}

bool readFrame(int fd, QByteArray &block)
{
    // Reads the 16-byte header, then as many bytes as its fourth word gives; the first three words
    // are not checked.
    quint32 header[4];
    if (!fullRead(fd, header, sizeof header)) {
        return false;
    }
    block.resize(header[3]);
    return fullRead(fd, block.data(), header[3]);
}

QByteArray countedString(const std::string &text)
{
    // A 4-byte length in host byte order, then the bytes with no terminator, so "abc" gives 7
    // bytes.
    QByteArray bytes(4, '\0');
    const qint32 length = static_cast<qint32>(text.size());
    std::memcpy(bytes.data(), &length, 4);
    return bytes + QByteArray::fromStdString(text);
}

// The raw server: takes one request per connection, sends the reply to the client's socket
// while the request waits, then answers the request.
[[noreturn]] void runRawServer(int listener)
{
    // Built once outside the loop: eight zero bytes and a counted path, framed like a request.
    const QByteArray reply = frame(4097, QByteArray(8, '\0') + countedString("/srv/content/"));
    // Every request gets this zero result word, whatever it asked.
    const qint32 result = 0;
    for (;;) {
        // Accept errors are retried forever; the process ends only when main kills it.
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        QByteArray block;
        if (readFrame(connection, block)) {
            // Connects back to the client's listener and delivers the reply there before answering
            // on the request's own connection. The client therefore has to serve its listener
            // while it waits, as rawRequest does.
            const int back = connectTo(rawClientPath);
            qint32 answer = 0;
            if (back >= 0 && fullWrite(back, reply.constData(), reply.size())) {
                // Waits for the client's 4-byte acknowledgement, so the callback is finished
                // before the result goes out.
                fullRead(back, &answer, sizeof answer);
            }
            if (back >= 0) {
                ::close(back);
            }
            // The result is sent even when the callback could not be delivered.
            fullWrite(connection, &result, sizeof result);
        }
        ::close(connection);
    }
}

void rawRequest(const QByteArray &request)
{
    // A failure to connect or to send the request aborts the program.
    const int fd = connectTo(rawServerPath);
    if (fd < 0 || !fullWrite(fd, request.constData(), request.size())) {
        std::abort();
    }
    // Serve our own socket while the request waits, as the bus does.
    for (;;) {
        // Watches the request connection and the callback listener together, with no timeout; the
        // array is rebuilt on each turn so that revents start clear.
        pollfd fds[2] = {{fd, POLLIN, 0}, {rawListener, POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        // The server sends its reply here and waits for the zero acknowledgement before it answers
        // the request, so the callback has to be served before the result can arrive.
        if (fds[1].revents & POLLIN) {
            const int incoming = ::accept4(rawListener, nullptr, nullptr, SOCK_CLOEXEC);
            QByteArray block;
            const qint32 zero = 0;
            if (readFrame(incoming, block)) {
                fullWrite(incoming, &zero, sizeof zero);
            }
            ::close(incoming);
            // Keeps the read of the block from being optimised away.
            benchmark::DoNotOptimize(block.size());
        }
        // POLLHUP also ends the wait, so a server that closes without sending a result word does
        // not leave the loop hanging.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            qint32 result = 0;
            fullRead(fd, &result, sizeof result);
            ::close(fd);
            return;
        }
    }
}

void BM_GetEnvValue_RawBaseline(benchmark::State &state)
{
    // Framed once outside the loop, so each iteration times only the exchange.
    const QByteArray request = frame(4106, QByteArray(8, '\0') + countedString("TorvaneWorkArea"));
    for (auto _ : state) {
        rawRequest(request);
    }
    // kIsRate divides the iteration count by the elapsed time, giving requests per second.
    // UseRealTime makes that wall time, since the work happens in other processes.
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetEnvValue_RawBaseline)->UseRealTime();

void BM_GetEnvValue_MentaroServer(benchmark::State &state)
{
    for (auto _ : state) {
        // An empty value is reported as an error for the run.
        const std::string value = client->GetEnvValue("TorvaneWorkArea");
        if (value.empty()) {
            state.SkipWithError("no answer from the server");
        }
        benchmark::DoNotOptimize(value.data());
    }
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetEnvValue_MentaroServer)->UseRealTime();

// ---- many clients at once ------------------------------------------------------------------

constexpr int RequestsPerRound = 10;

// Waits up to 60 s per read for a whole line. A timeout or a closed process gives an empty array,
// which fails both checks the caller makes.
QByteArray nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(60000)) {
            return {};
        }
    }
    return process.readLine().trimmed();
}

// Each iteration: every client sends RequestsPerRound requests one after the other, all
// clients at the same time; it ends when the last has its answers.
void BM_GetEnvValue_ConcurrentClients(benchmark::State &state)
{
    // The client count comes from the Arg value: 1, 30 or 200.
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < count; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each client gets the server handle and the number of requests per round as its
        // arguments.
        process->start(LOAD_CLIENT, {serverHandle, QString::number(RequestsPerRound)});
        clients.push_back(std::move(process));
    }
    // All clients are started before any is waited on, so their start-ups overlap. Each must print
    // a line beginning "READY " before timing starts.
    for (const auto &process : clients) {
        if (!nextLine(*process).startsWith("READY ")) {
            state.SkipWithError("a load client did not start");
            return;
        }
    }
    const QByteArray done = "DONE " + QByteArray::number(RequestsPerRound);
    for (auto _ : state) {
        for (const auto &process : clients) {
            // Every client is told to go before any answer is read, so all of them send at once.
            // The round ends when each has printed "DONE " followed by the count.
            process->write("go\n");
        }
        for (const auto &process : clients) {
            if (nextLine(*process) != done) {
                state.SkipWithError("a request was not answered");
            }
        }
    }
    // Counts every request of every round, iterations × clients × 10; for example, 30 clients over
    // 5 iterations gives 1500 requests divided by the elapsed time.
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count * RequestsPerRound,
                           benchmark::Counter::kIsRate);
    // Standard input is closed for every client first, and then each gets up to 10 s to finish.
    for (const auto &process : clients) {
        process->closeWriteChannel();
    }
    for (const auto &process : clients) {
        process->waitForFinished(10000);
    }
}
// Milliseconds suit rounds of up to 2000 requests.
BENCHMARK(BM_GetEnvValue_ConcurrentClients)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(30)
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A fresh temporary directory holds the bus directory, the registry file and the content
    // directory, which are named to the processes through environment variables and arguments.
    QTemporaryDir directory;
    const QString bus = directory.filePath("bus");
    qputenv("TORVANE_BUS_DIR", bus.toLocal8Bit());
    qputenv("TORVANE_REGISTRY", directory.filePath("registry.reg").toLocal8Bit());
    // A REGEDIT4 text registry whose ViewerHandle value is the same suffix the server is started
    // with.
    QFile registry(directory.filePath("registry.reg"));
    registry.open(QIODevice::WriteOnly);
    registry.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Zantro\\torvane\\demon]\r\n"
                   "\"ViewerHandle\"=\"bench001\"\r\n");
    registry.close();
    QDir().mkpath(directory.filePath("content"));

    rawServerPath = directory.filePath("raw-server.sock").toStdString();
    rawClientPath = directory.filePath("raw-client.sock").toStdString();
    // Both raw sockets are bound before the fork, so neither side can try to connect before the
    // other listens.
    rawListener = listenOn(rawClientPath);
    const int rawServerListener = listenOn(rawServerPath);
    // The child runs the raw server and never returns. The parent closes its copy of the server
    // listener, so only the child accepts on it.
    const pid_t rawServer = ::fork();
    if (rawServer == 0) {
        runRawServer(rawServerListener);
    }
    ::close(rawServerListener);

    // The Qt application is created after the fork, so the child never holds one.
    QCoreApplication application(argc, argv);
    QProcess server;
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(MENTARO_SERVER,
                 {"--suffix", "bench001", "--content", directory.filePath("content")});
    quint32 serverWindow = 0;
    // Polls up to 500 times at 10 ms, about 5 s, for the server's window. If it never appears,
    // serverWindow stays 0 and the handle text is "0".
    for (int attempt = 0; attempt < 500 && serverWindow == 0; ++attempt) {
        serverWindow = platform::findWindow("ThisIsTheMentaroServerComponentWindowClassbench001",
                                            "ThisIsTheMentaroServerComponentWindowbench001");
        if (serverWindow == 0) {
            ::usleep(10000);
        }
    }
    serverHandle = QString::number(serverWindow, 16);
    // Created once the server has been looked for, and shared by every benchmark.
    client = new TkdbDemonClient(nullptr);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Teardown order: the client first, then the server gets SIGTERM and up to 5 s, and the raw
    // server is killed and reaped.
    delete client;
    server.terminate();
    server.waitForFinished(5000);
    ::kill(rawServer, SIGKILL);
    ::waitpid(rawServer, nullptr, 0);
    return 0;
}
