// What the update check costs the host whose module makes it, as the whole
// host process's CPU time, against an update service that answers well and
// against hostile ones at an https target it redirects to.
//
//   zel_update_check_cost MODULE.so SERVER
//
// The host loads the VST3 module by path, makes its first processor (which
// posts the update check), keeps it 6 s, releases it, unloads the module and
// lives on until 16 s have passed; then it prints its own CPU time (user and
// system), the CPU time of the longest single call of curl_multi_perform on
// any of its threads (the longest a host's thread spends where the update
// check cannot stop it), and what the server got out. The servers run in a
// child process, so that their work is not counted: the update address,
// whatever the module was built with, goes through a proxy of theirs
// (http_proxy) that answers with a 308 to https://127.0.0.1:{port}/ or with
// the reply itself.
#include "EndlessReplyServer.h"
#include "HeldTransfers.h"
#include "HostileReplies.h"
#include "TlsTestServer.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace Steinberg
{
namespace Vst
{
    DEF_CLASS_IID (IComponent)
}
}

using namespace Steinberg;
using Options = EndlessReplyServer::Options;

namespace
{
constexpr auto INSTANCE_LIFE = std::chrono::seconds (6);
constexpr auto HOST_RUN = std::chrono::seconds (16);

const std::string BODY = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}";
const std::string VALID = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (BODY.size())
                        + "\r\nConnection: close\r\n\r\n" + BODY;
const std::string CHUNKED = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=";

// The https target's server, or none when the proxy answers itself.
struct Server
{
    const char* name;
    bool atHttpsTarget;
    Options options;
};

std::map<std::string, Server> servers()
{
    using namespace zeltest;
    Options drip = plainReply (CHUNKED, "a");
    drip.reply.pieceBytes = 1;
    drip.reply.pieceInterval = std::chrono::microseconds (20);
    Options tinyRecords = tlsReply (CHUNKED, "a");
    tinyRecords.reply.pieceBytes = 1;
    const auto onlyGroup = [] (const char* group)
    {
        auto options = tlsReply (VALID, {});
        options.tlsOptions.groups = group;
        return options;
    };
    // Unpaced: as many as the socket takes.
    const auto flood = [] (PostHandshakeFlood kind) { return postHandshakeFlood (kind, VALID, false); };
    return {
        { "valid-http", { "a valid reply at the update address", false, plainReply (VALID, {}) } },
        { "valid-https", { "a valid reply at the https target", true, tlsReply (VALID, {}) } },
        { "h2-unknown", { "HTTP/2, endless empty frames of an unknown type", true, http2Flood (http2UnknownFrame) } },
        { "h2-priority", { "HTTP/2, endless PRIORITY frames", true, http2Flood (http2PriorityFrame) } },
        { "h2-ping", { "HTTP/2, endless PING frames", true, http2Flood (http2PingFrame) } },
        { "tls-padded", { "TLS, a chunk extension a byte per record padded to 16 KiB", true, paddedTlsRecords (CHUNKED, "a") } },
        { "drip", { "a chunk extension a byte per segment every 20 us, at the update address", false, drip } },
        { "tls12-dhe-10000", { "TLS 1.2, DHE-RSA alone over a made-up 10,000-bit group", true, dheOnly (VALID, {}, 10000) } },
        { "tls12-dhe-2048", { "TLS 1.2, DHE-RSA alone over ffdhe2048", true, dheOnly (VALID, {}) } },
        { "tls13-ffdhe8192", { "TLS 1.3, ffdhe8192 alone", true, ffdheOnly (VALID, {}) } },
        { "tls13-p384", { "TLS 1.3, P-384 alone (a HelloRetryRequest first)", true, onlyGroup ("P-384") } },
        { "tls13-p521", { "TLS 1.3, P-521 alone (a HelloRetryRequest first)", true, onlyGroup ("P-521") } },
        { "tls13-x448", { "TLS 1.3, X448 alone (a HelloRetryRequest first)", true, onlyGroup ("X448") } },
        { "keyupdate-requested", { "TLS 1.3, endless KeyUpdates asking for one back", true, flood (PostHandshakeFlood::keyUpdateRequested) } },
        { "keyupdate", { "TLS 1.3, endless KeyUpdates", true, flood (PostHandshakeFlood::keyUpdateNotRequested) } },
        { "tickets", { "TLS 1.3, endless NewSessionTickets", true, flood (PostHandshakeFlood::sessionTicket) } },
        { "hellorequest", { "TLS 1.2, endless HelloRequests", true, flood (PostHandshakeFlood::helloRequest) } },
        { "renegotiation", { "TLS 1.2, a HelloRequest whenever the client has read the last", true,
                             postHandshakeFlood (PostHandshakeFlood::helloRequest, VALID, true) } },
        { "large-chain", { "TLS 1.2, a valid reply after a chain of 80 KiB", true, withChainOf (80 * 1024, overTls12 (tlsReply (VALID, {}))) } },
        { "tls-tiny-records", { "TLS, a chunk extension a byte per record", true, tinyRecords } },
    };
}

// What the servers got out.
struct Sent
{
    unsigned long long bytes = 0;
    int postHandshakeMessages = 0;
};

// Runs the servers until killed; writes the proxy's port, then, once the
// proxy's connection has ended, what the servers got out.
[[noreturn]] void runServers (const Server& server, int report)
{
    std::unique_ptr<EndlessReplyServer> target;
    Options proxy = server.options;
    if (server.atHttpsTarget)
    {
        target = std::make_unique<EndlessReplyServer> (server.options);
        proxy = zeltest::redirectTo (target->url());
    }
    EndlessReplyServer first (proxy);
    const int port = first.getPort();
    (void) ! write (report, &port, sizeof port);

    EndlessReplyServer::Served served;
    Sent sent;
    if (first.waitForServed (served, 60000))
        sent.bytes += served.sent;
    if (target != nullptr && target->waitForServed (served, 60000))
    {
        sent.bytes += served.sent;
        sent.postHandshakeMessages = served.postHandshakeMessages;
    }
    (void) ! write (report, &sent, sizeof sent);
    pause();
    _exit (0);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec / 1e6;
}

bool hostTheModule (const char* path)
{
    void* module = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return false;
    }
    using Enter = bool (*) (void*);
    using Leave = bool (*)();
    using GetFactory = IPluginFactory* (PLUGIN_API*)();
    auto enter = reinterpret_cast<Enter> (dlsym (module, "ModuleEntry"));
    auto leave = reinterpret_cast<Leave> (dlsym (module, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    if (enter == nullptr || leave == nullptr || getFactory == nullptr || ! enter (module))
        return false;

    auto* factory = getFactory();
    Vst::IComponent* component = nullptr;
    for (int32 i = 0; factory != nullptr && i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        void* made = nullptr;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
            && factory->createInstance (info.cid, Vst::IComponent::iid, &made) == kResultOk)
            component = static_cast<Vst::IComponent*> (made);
    }
    if (component == nullptr)
        return false;
    component->initialize (nullptr);
    std::this_thread::sleep_for (INSTANCE_LIFE);
    component->terminate();
    component->release();
    factory->release();
    leave();
    dlclose (module);
    return true;
}
}

int main (int argc, char** argv)
{
    const auto all = servers();
    const auto chosen = argc == 3 ? all.find (argv[2]) : all.end();
    if (chosen == all.end())
    {
        std::fprintf (stderr, "usage: zel_update_check_cost MODULE.so SERVER\nservers:");
        for (const auto& [key, server] : all)
            std::fprintf (stderr, " %s", key.c_str());
        std::fprintf (stderr, "\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    zeltest::makeTlsIdentity();
    int report[2];
    if (pipe (report) != 0)
        return 1;
    const auto child = fork();
    if (child == 0)
        runServers (chosen->second, report[1]);
    int port = 0;
    if (child < 0 || read (report[0], &port, sizeof port) != (ssize_t) sizeof port)
        return 1;

    const auto proxy = "http://127.0.0.1:" + std::to_string (port);
    // Only the plain update address goes through the proxy.
    setenv ("http_proxy", proxy.c_str(), 1);
    for (const auto* name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
        unsetenv (name);

    // Making the servers' keys (an RSA one among them) does not count in the
    // host's cost.
    const auto cpuBefore = cpuSeconds();
    const bool hosted = hostTheModule (argv[1]);
    std::this_thread::sleep_until (start + HOST_RUN);
    const auto cpu = cpuSeconds() - cpuBefore;

    Sent sent;
    pollfd p { report[0], POLLIN, 0 };
    const bool ended = poll (&p, 1, 0) > 0 && read (report[0], &sent, sizeof sent) == (ssize_t) sizeof sent;
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);

    std::string what = "still sending";
    if (ended)
        what = std::to_string (sent.bytes) + " bytes sent"
             + (sent.postHandshakeMessages > 0 ? ", " + std::to_string (sent.postHandshakeMessages) + " messages" : "");
    std::printf ("%-72s | %6.0f ms of CPU | longest call %6.1f ms | %s\n", chosen->second.name, cpu * 1000.0,
                 zeltest::HeldTransfers::longestPerformCpuMsOfEveryThread(), what.c_str());
    return hosted ? 0 : 1;
}
