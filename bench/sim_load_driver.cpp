// SPDX-License-Identifier: MIT
// Load driver for brevenor-sim: N pollers, each sending the client's five refresh GETs in
// parallel once a second, every request on a connection of its own ("Connection: close"),
// as the client does. Prints the latency percentiles and the error count.
//
// Plain C++20 and POSIX sockets, no dependencies: g++ -O2 -std=c++20 -pthread sim_load_driver.cpp
// Usage: sim_load_driver --url http://127.0.0.1:PORT [--pollers 50] [--seconds 30] [--aligned]
// Only loopback URLs are accepted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Sample::path and the per-path results index this array, so kPathCount below must equal its
// number of entries.
const char *const kPaths[] = {"/account", "/analysis/XAUUSD", "/candles/XAUUSD", "/positions?symbol=XAUUSD",
                              "/pending-orders?symbol=XAUUSD"};
constexpr int kPathCount = 5;

struct Sample
{
    double ms;
    int path;
    bool ok;
};

struct Target
{
    sockaddr_in address{};
    std::string hostHeader;
};

// Never returns, so callers need no return after it. Status 2 sets a bad command line apart from
// the 1 of a run with errors or skipped ticks.
[[noreturn]] void usage(const char *why)
{
    std::fprintf(stderr,
                 "sim_load_driver: %s\nusage: sim_load_driver --url http://127.0.0.1:PORT "
                 "[--pollers N] [--seconds S] [--aligned]\n",
                 why);
    std::exit(2);
}

Target parseUrl(const std::string &url)
{
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0)
        usage("the URL must start with http://");
    std::string rest = url.substr(prefix.size());
    if (const auto slash = rest.find('/'); slash != std::string::npos)
        rest.resize(slash);
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos)
        usage("the URL needs a port");
    std::string host = rest.substr(0, colon);
    // atoi gives 0 for text that is not a number, and the port check below rejects that.
    const int port = std::atoi(rest.c_str() + colon + 1);
    if (host == "localhost")
        host = "127.0.0.1";
    Target target;
    target.address.sin_family = AF_INET;
    // The cast can truncate, but the range check below tests the int, so 70000 is still refused.
    target.address.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host.c_str(), &target.address.sin_addr) != 1 || port <= 0 || port > 65535)
        usage("the URL must name an IPv4 address and a port");
    // In host byte order the top eight bits are the first octet, so the whole 127.x.x.x block
    // passes.
    if ((ntohl(target.address.sin_addr.s_addr) >> 24) != 127)
        usage("only loopback addresses are allowed");
    target.hostHeader = rest;
    return target;
}

// One GET on a fresh connection; true for a complete 200 answer.
bool get(const Target &target, const char *path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The five seconds limit each blocking socket call, not the whole exchange: an answer that
    // keeps trickling in can take longer.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&target.address), sizeof target.address) == 0) {
        const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: " + target.hostHeader
            + "\r\nConnection: close\r\nAccept: */*\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole driver. A partial send counts as a failed request.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            std::string answer;
            char buffer[16384];
            for (;;) {
                // The request asks the server to close, so 0 marks the end of the answer. A
                // timeout or a reset gives -1 and fails the request.
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ok = n == 0; // a clean end of the answer
                    break;
                }
                answer.append(buffer, size_t(n));
            }
            const auto headEnd = answer.find("\r\n\r\n");
            const auto lengthAt = answer.find("Content-Length: ");
            // The body must be exactly as long as announced, which catches answers cut short: with
            // the head ending at 100 and 354 bytes received, 354 - 100 - 4 = 250 must be the
            // stated length. The 16 skips the header name, colon and space, matched in exactly
            // this spelling.
            ok = ok && answer.rfind("HTTP/1.1 200 ", 0) == 0 && headEnd != std::string::npos
                && lengthAt != std::string::npos
                && answer.size() - headEnd - 4 == size_t(std::atoll(answer.c_str() + lengthAt + 16));
        }
    }
    ::close(fd);
    return ok;
}

// The caller must have sorted the values in ascending order. Four values at p = 50 give index 2,
// the third value; the min keeps p = 100 on the last one.
double percentile(std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    const size_t index = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
    return sorted[index];
}

} // namespace

int main(int argc, char **argv)
{
    std::string url;
    int pollers = 50, seconds = 30;
    bool aligned = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag that needs a value but comes last fails the i + 1 test and ends in usage.
        if (arg == "--url" && i + 1 < argc)
            url = argv[++i];
        else if (arg == "--pollers" && i + 1 < argc)
            pollers = std::atoi(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (arg == "--aligned")
            aligned = true;
        else
            usage("unknown argument");
    }
    if (url.empty() || pollers < 1 || pollers > 1000 || seconds < 1)
        usage("bad arguments");
    const Target target = parseUrl(url);

    // Each poller starts at its own point of the second (like clients started at random
    // times); --aligned starts them all at once, the worst case.
    std::mt19937 rng(42);
    // The generator's seed is fixed, so repeated runs with the same number of pollers get the same
    // phases and can be compared.
    std::uniform_int_distribution<int> phaseMs(0, 999);
    // The 200 ms lead gives the threads time to start before the first tick is due.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    std::vector<Clock::duration> phases;
    for (int p = 0; p < pollers; ++p)
        phases.push_back(aligned ? Clock::duration::zero() : std::chrono::milliseconds(phaseMs(rng)));

    std::mutex mutex;
    std::vector<Sample> samples;
    // Upper bound, reached when no tick is skipped: 50 pollers, 5 paths and 30 seconds make 7500
    // samples.
    samples.reserve(size_t(pollers) * kPathCount * size_t(seconds));
    std::atomic<int> lateTicks{0};
    std::vector<std::thread> workers;
    for (int p = 0; p < pollers; ++p) {
        for (int k = 0; k < kPathCount; ++k) {
            // One thread per poller and path; the five threads of a poller share its phase, so
            // their requests go out together. The loop counters are captured by value because they
            // change while threads run; the rest outlives the threads through the join below.
            workers.emplace_back([&, p, k] {
                // Samples stay in the thread until its last tick, so no request waits for the
                // mutex.
                std::vector<Sample> mine;
                for (int tick = 0; tick < seconds; ++tick) {
                    // Due times are counted from the common start, not from the last answer, so a
                    // slow answer does not shift later ticks.
                    const auto due = start + phases[size_t(p)] + std::chrono::seconds(tick);
                    // An answer that ends 300 ms after the next due time only delays that request,
                    // since sleep_until then returns at once; one that ends 600 ms after it costs
                    // the tick.
                    if (Clock::now() > due + std::chrono::milliseconds(500)) {
                        ++lateTicks; // the previous request ran into this tick
                        continue;
                    }
                    std::this_thread::sleep_until(due);
                    const auto begin = Clock::now();
                    const bool ok = get(target, kPaths[k]);
                    // Timed from the actual send, so a late start is not part of the latency.
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                    mine.push_back(Sample{ms, k, ok});
                }
                const std::lock_guard lock(mutex);
                samples.insert(samples.end(), mine.begin(), mine.end());
            });
        }
    }
    // After the joins no thread writes any more, so samples is read without the lock.
    for (std::thread &worker : workers)
        worker.join();

    std::vector<double> all;
    std::vector<std::vector<double>> byPath(kPathCount);
    int errors = 0;
    for (const Sample &s : samples) {
        // Failed requests stay in the latency figures as well as in the error count.
        all.push_back(s.ms);
        byPath[size_t(s.path)].push_back(s.ms);
        errors += s.ok ? 0 : 1;
    }
    std::sort(all.begin(), all.end());
    std::printf("pollers %d, %d s, %s phases: %zu requests, %d errors, %d skipped ticks\n", pollers, seconds,
                aligned ? "aligned" : "staggered", all.size(), errors, lateTicks.load());
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(all, 50), percentile(all, 90),
                percentile(all, 99), all.empty() ? 0.0 : all.back());
    for (int k = 0; k < kPathCount; ++k) {
        std::sort(byPath[size_t(k)].begin(), byPath[size_t(k)].end());
        std::printf("  %-30s p50 %.2f  p99 %.2f\n", kPaths[k], percentile(byPath[size_t(k)], 50),
                    percentile(byPath[size_t(k)], 99));
    }
    std::printf("goal (p99 under 20 ms, no errors): %s\n",
                errors == 0 && percentile(all, 99) < 20.0 ? "met" : "missed");
    // Skipped ticks fail the run here although the goal line ignores them; a missed p99 alone
    // leaves the status at 0.
    return errors == 0 && lateTicks == 0 ? 0 : 1;
}
