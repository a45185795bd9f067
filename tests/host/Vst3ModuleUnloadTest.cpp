// The VST3 module as a host that rescans or reloads meets it: the only
// symbols it can bind to, and loading, using and unloading it twice in one
// process, with the module unmapped in between, also while its update check
// is stuck in a name lookup, or held so long that its thread is let go and
// outlives the unload or meets the host's exit, and its update check against
// hostile update services, which may also redirect it to a name with two
// addresses. The module is driven through the VST3 interfaces directly
// (JUCE's hosting keeps modules loaded, and links the libcurl that the module
// would otherwise take away with it).
#include "FileAtANumber.h"
#include "HangWatchdog.h"
#include "HeldTransfers.h"
#include "HostileReplies.h"
#include "HungLookup.h"
#include "InChildProcess.h"
#include "LetGoThreadsAtExit.h"
#include "ListedNames.h"
#include "SharedLibraryInspection.h"
#include "SilentListener.h"
#include "SocketReads.h"
#include "ThreadState.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace Steinberg
{
namespace Vst
{
    DEF_CLASS_IID (IComponent)
    DEF_CLASS_IID (IAudioProcessor)
    DEF_CLASS_IID (IEditController)
}
}

using namespace Steinberg;

namespace
{
const std::string kModulePath = ZEL_VST3_MODULE;

using GetFactory = IPluginFactory* (PLUGIN_API*) ();
using ModuleEntry = bool (*) (void*);
using ModuleExit = bool (*) ();

// One stereo block through the component's audio processor; true when it
// came back processed: finite, and not silent for a loud input.
bool processOneBlock (Vst::IComponent& component)
{
    void* iface = nullptr;

    if (component.queryInterface (Vst::IAudioProcessor::iid, &iface) != kResultOk || iface == nullptr)
        return false;

    auto* processor = static_cast<Vst::IAudioProcessor*> (iface);
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
    bool ok = processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultTrue
           && processor->setupProcessing (setup) == kResultOk
           && component.setActive (true) == kResultOk;
    processor->setProcessing (true);

    float left[512], right[512];
    for (int n = 0; n < 512; ++n)
        left[n] = right[n] = (n % 64) < 32 ? 0.9f : -0.9f;

    float* channels[] = { left, right };
    Vst::AudioBusBuffers bus {};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 512;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &bus;
    data.outputs = &bus;
    ok = ok && processor->process (data) == kResultOk;

    float loudest = 0.0f;
    for (int n = 0; n < 512; ++n)
    {
        ok = ok && std::isfinite (left[n]) && std::isfinite (right[n]);
        loudest = std::max (loudest, std::abs (left[n]));
    }

    processor->setProcessing (false);
    component.setActive (false);
    processor->release();
    return ok && loudest > 0.01f;
}

// The module as a host has it after loading it by path and entering it.
struct EnteredModule
{
    void* handle = nullptr;
    ModuleExit leave = nullptr;
    GetFactory getFactory = nullptr;
};

void loadAndEnter (EnteredModule& module)
{
    module.handle = dlopen (kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module.handle, nullptr) << dlerror();
    EXPECT_TRUE (zeltest::isMapped (kModulePath));

    auto enter = reinterpret_cast<ModuleEntry> (dlsym (module.handle, "ModuleEntry"));
    module.leave = reinterpret_cast<ModuleExit> (dlsym (module.handle, "ModuleExit"));
    module.getFactory = reinterpret_cast<GetFactory> (dlsym (module.handle, "GetPluginFactory"));
    ASSERT_TRUE (enter != nullptr && module.leave != nullptr && module.getFactory != nullptr);
    ASSERT_TRUE (enter (module.handle));
}

enum class Unmapping { required, mayBeKept };

void leaveAndUnload (EnteredModule& module, Unmapping unmapping = Unmapping::required)
{
    EXPECT_TRUE (module.leave());
    EXPECT_EQ (dlclose (module.handle), 0);
    if (unmapping == Unmapping::required)
        EXPECT_FALSE (zeltest::isMapped (kModulePath)) << "the module stayed mapped after it was unloaded";
}

// The first class of the category that the factory offers.
bool findClass (IPluginFactory& factory, const char* category, PClassInfo& found)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
        if (factory.getClassInfo (i, &found) == kResultOk && std::strcmp (found.category, category) == 0)
            return true;
    return false;
}

// The module as a host has it once it has loaded and entered the module and
// made the first audio effect component it offers, initialised: the
// module's first processor, which posts the update check.
struct FirstInstance
{
    EnteredModule module;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
};

void hostFirstInstance (FirstInstance& first)
{
    ASSERT_NO_FATAL_FAILURE (loadAndEnter (first.module));
    first.factory = first.module.getFactory();
    ASSERT_NE (first.factory, nullptr);
    PClassInfo componentClass;
    ASSERT_TRUE (findClass (*first.factory, kVstAudioEffectClass, componentClass));

    void* made = nullptr;
    ASSERT_EQ (first.factory->createInstance (componentClass.cid, Vst::IComponent::iid, &made), kResultOk);
    first.component = static_cast<Vst::IComponent*> (made);
    EXPECT_EQ (first.component->initialize (nullptr), kResultOk);
}

// What stops the update check: the processor goes.
void releaseComponent (FirstInstance& first)
{
    first.component->terminate();
    first.component->release();
    first.component = nullptr;
}

void unload (FirstInstance& first, Unmapping unmapping = Unmapping::required)
{
    first.factory->release();
    leaveAndUnload (first.module, unmapping);
}

// Loads the module, enters it, makes one processor component (which
// processes a block) and one edit controller, and takes everything down again.
void loadUseAndUnload()
{
    EnteredModule module;
    ASSERT_NO_FATAL_FAILURE (loadAndEnter (module));

    {
        IPluginFactory* factory = module.getFactory();
        ASSERT_NE (factory, nullptr);

        const char* componentID = nullptr;
        const char* controllerID = nullptr;
        PClassInfo classes[4];
        const int32 count = factory->countClasses();
        ASSERT_GE (count, 2);

        for (int32 i = 0; i < count && i < 4; ++i)
        {
            ASSERT_EQ (factory->getClassInfo (i, &classes[i]), kResultOk);
            EXPECT_STREQ (classes[i].name, "Tarvexa Zel");

            if (std::strcmp (classes[i].category, kVstAudioEffectClass) == 0)
                componentID = classes[i].cid;
            else if (std::strcmp (classes[i].category, kVstComponentControllerClass) == 0)
                controllerID = classes[i].cid;
        }

        ASSERT_TRUE (componentID != nullptr && controllerID != nullptr);

        void* made = nullptr;
        ASSERT_EQ (factory->createInstance (componentID, Vst::IComponent::iid, &made), kResultOk);
        auto* component = static_cast<Vst::IComponent*> (made);
        EXPECT_EQ (component->initialize (nullptr), kResultOk);
        EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
        EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
        EXPECT_TRUE (processOneBlock (*component));

        made = nullptr;
        ASSERT_EQ (factory->createInstance (controllerID, Vst::IEditController::iid, &made), kResultOk);
        auto* controller = static_cast<Vst::IEditController*> (made);
        EXPECT_EQ (controller->initialize (nullptr), kResultOk);

        controller->terminate();
        controller->release();
        component->terminate();
        component->release();
        factory->release();
    }

    leaveAndUnload (module);
}
} // namespace

TEST (Vst3ModuleUnload, ExportsOnlyItsThreeEntryPointsAndNoneAsUnique)
{
    std::set<std::string> exported;

    for (const auto& symbol : zeltest::exportedSymbols (kModulePath))
    {
        exported.insert (symbol.name);
        EXPECT_NE (symbol.binding, (unsigned) STB_GNU_UNIQUE) << symbol.name << " would keep the module loaded for good";
    }

    EXPECT_EQ (exported, (std::set<std::string> { "GetPluginFactory", "ModuleEntry", "ModuleExit" }));
}

TEST (Vst3ModuleUnload, UnmapsWhenUnloadedAndWorksAgainAfterTheNextLoad)
{
    ASSERT_FALSE (zeltest::isMapped (kModulePath));

    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE ("load " + std::to_string (load));
        loadUseAndUnload();
    }
}

TEST (Vst3ModuleUnload, AnUpdateCheckStuckInItsNameLookupNeitherHoldsTheHostNorOutlivesTheModule)
{
    // As on a machine whose DNS server never answers: the module's first
    // processor posts its update check, and its lookup hangs. A host that
    // scans the plug-in destroys that instance at once and unloads the
    // module; the lookup ends long after.
    // The poster gives its transfer 2 s of grace, cancels it and waits 0.4 s
    // more for its thread. On a busy machine the thread may not get to end
    // in that time: it is then let go and keeps the module mapped for the
    // code it still runs. Either way the host never waits the 5 s it allows.
    constexpr long long letGoAfterMs = 2000 + 400;
    constexpr long long releaseLimitMs = 5000;
    zeltest::ScopedHungProxy hungProxy;
    const auto lookupsBefore = zeltest::hungLookupsBegun();
    ASSERT_FALSE (zeltest::isMapped (kModulePath));

    {
        zeltest::HangWatchdog watchdog ("loading, using and unloading the module");
        FirstInstance first;
        ASSERT_NO_FATAL_FAILURE (hostFirstInstance (first));
        ASSERT_TRUE (zeltest::waitForHungLookupsBegun (lookupsBefore + 1, 5000)) << "the update check looked up no name";

        const auto start = std::chrono::steady_clock::now();
        releaseComponent (first);
        const auto releasedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (releasedMs, releaseLimitMs);
        const bool mayBeLetGo = releasedMs >= letGoAfterMs;
        std::printf ("the instance was released in %lld ms%s\n", (long long) releasedMs, mayBeLetGo ? ", its thread perhaps let go" : "");

        unload (first, mayBeLetGo ? Unmapping::mayBeKept : Unmapping::required);
    }

    // The lookup ends now, with the module gone: what runs after it must
    // still be there, until curl's resolver thread (which carries the name of
    // the poster's thread that made it) has ended.
    EXPECT_EQ (zeltest::hungLookupsReturned(), lookupsBefore) << "the lookup ended before the module was unloaded";
    zeltest::endHungLookups();
    ASSERT_TRUE (zeltest::waitForHungLookupsReturned (lookupsBefore + 1, 5000));
    EXPECT_TRUE (zeltest::eventually ([] { return zeltest::threadsNamed ("Http poster").empty(); }, 10000))
        << "the update check's threads did not end";
}

TEST (Vst3ModuleUnload, AThreadLetGoKeepsTheModuleMappedUntilItEndsAndTheHostLivesOn)
{
    // As on a machine that does not let the update check's thread run: its
    // transfer is held where it cannot hear the cancel, so releasing the
    // module's first instance lets the thread go after the grace and the
    // cancel wait. The host leaves and unloads the module at once, as plug-in
    // scanners do; only then does the thread go on, in the module's code.
    // In a child process: a module unmapped under the thread takes the
    // process down.
    ASSERT_FALSE (zeltest::isMapped (kModulePath));

    zeltest::expectPassesInAChildProcess ([]
    {
        zeltest::HangWatchdog watchdog ("the update check's let-go thread");
        std::optional<zeltest::HeldTransfers> hold (std::in_place);
        pid_t thread = 0;
        {
            FirstInstance first;
            ASSERT_NO_FATAL_FAILURE (hostFirstInstance (first));
            ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (10000)) << "the update check did not start";
            thread = zeltest::HeldTransfers::latestHeldThread();
            const auto posters = zeltest::threadsNamed ("Http poster");
            ASSERT_TRUE (std::find (posters.begin(), posters.end(), thread) != posters.end()) << "the transfer held is not the update check's";

            releaseComponent (first);
            EXPECT_TRUE (zeltest::threadRuns (thread)) << "the release did not let the thread go";
            unload (first, Unmapping::mayBeKept);
        }

        EXPECT_TRUE (zeltest::isMapped (kModulePath)) << "the module was unmapped while its let-go thread still runs its code";
        hold.reset();
        EXPECT_TRUE (zeltest::eventually ([thread] { return ! zeltest::threadRuns (thread); }, 10000))
            << "the let-go thread did not end";
    });
}

namespace
{
// The update address, whatever the module was built with, goes through a
// proxy of the test's own while this lives; https targets go direct.
class ScopedProxy
{
public:
    explicit ScopedProxy (const std::string& url)
    {
        setenv ("http_proxy", url.c_str(), 1);
        for (const auto* name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" })
            unsetenv (name);
    }
    ~ScopedProxy() { unsetenv ("http_proxy"); }
};
}

namespace
{
// A DAW's own tear-down at exit takes a while. Registered before anything
// sets OpenSSL up, it runs after OpenSSL's clean-up: time for a thread still
// inside OpenSSL to meet its freed state.
void exitSlowly()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
}
}

TEST (Vst3ModuleUnload, AHostThatExitsRightAfterTheUnloadEndsOnlyOnceTheThreadLetGoHasEnded)
{
    // Plug-in scanners, AAX registration processes and DAWs on quit call
    // exit() right after releasing the last instance and unloading the
    // module. exit() runs the exit handlers of the process's libraries,
    // OpenSSL's clean-up of its global state among them, while the update
    // check's let-go thread may still be inside OpenSSL: the exit must wait
    // for the thread before those handlers run. Its transfer goes through the
    // test's proxy to an https server dripping its reply, and is held once it
    // is inside its TLS connection.
    // In a child process: the child exits, and a thread caught by OpenSSL's
    // clean-up takes it down.
    ASSERT_FALSE (zeltest::isMapped (kModulePath));

    zeltest::expectPassesInAChildProcess ([]
    {
        std::atexit (exitSlowly);   // the first registered, so the last to run
        zeltest::HangWatchdog watchdog ("the host's exit while the update check's thread is let go");

        // An endless chunk extension, a byte a millisecond.
        auto dripping = zeltest::tlsReply ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=", "a");
        dripping.reply.pieceBytes = 1;
        dripping.reply.pieceInterval = std::chrono::milliseconds (1);
        std::optional<EndlessReplyServer> target (std::in_place, dripping);
        const auto redirect = zeltest::redirectTo (target->url());
        std::optional<EndlessReplyServer> proxy (std::in_place, redirect);
        ASSERT_TRUE (target->isListening() && proxy->isListening());
        const ScopedProxy throughTheProxy ("http://127.0.0.1:" + std::to_string (proxy->getPort()));

        std::optional<zeltest::HeldTransfers> hold;
        {
            FirstInstance first;
            ASSERT_NO_FATAL_FAILURE (hostFirstInstance (first));

            // Past the redirect's reply, what it reads is the TLS connection's.
            pid_t poster = 0;
            ASSERT_TRUE (zeltest::eventually ([&]
            {
                poster = zeltest::threadNamedSince ("Http poster", {});
                return poster != 0 && zeltest::SocketReads::of (poster).bytes > redirect.reply.head.size();
            }, 20000)) << "the update check never reached the https server";
            hold.emplace();
            ASSERT_TRUE (zeltest::HeldTransfers::waitForAHeldTransfer (10000)) << "the update check's transfer was not held";
            const auto thread = zeltest::HeldTransfers::latestHeldThread();
            ASSERT_EQ (thread, poster) << "the transfer held is not the update check's";

            // OpenSSL is set up and has registered its clean-up: the check runs
            // before it. Once it has passed, the servers stop, so that none of
            // their threads is inside OpenSSL at its clean-up either.
            zeltest::checkAtExitThatTheThreadHasEnded (thread, [&hold] { hold.reset(); }, [&target, &proxy]
            {
                target.reset();
                proxy.reset();
            });

            releaseComponent (first);
            EXPECT_TRUE (zeltest::threadRuns (thread)) << "the release did not let the thread go";
            unload (first, Unmapping::mayBeKept);
        }
        EXPECT_TRUE (zeltest::isMapped (kModulePath)) << "the module was unmapped while its let-go thread still runs its code";
        if (::testing::Test::HasFailure())
            return;

        zeltest::endHoldOnceTheExitWaits();
        std::exit (0);
    });
}

TEST (Vst3ModuleUnload, AnUpdateCheckRedirectedToAHostileHttpsServerReadsNoFurtherThanItsCap)
{
    // Whoever answers the update address can redirect the check to an https
    // server of theirs with a valid certificate. Whatever that server sends,
    // the module's transfer speaks HTTP/1.1 and stops reading at its cap on
    // what it receives (256 KiB), TLS records counted whole.
    constexpr size_t receivedCap = 256 * 1024;
    constexpr size_t redirectReply = 1024;   // what the proxy answers first

    struct Case { const char* name; EndlessReplyServer::Options server; };
    const Case cases[] = {
        { "HTTP/2, endless PING frames", zeltest::http2Flood (zeltest::http2PingFrame) },
        { "HTTP/1.1, a chunk extension a byte per TLS record padded to 16 KiB",
          zeltest::paddedTlsRecords ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=", "a") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (zeltest::isMapped (kModulePath));
        EndlessReplyServer target (c.server);
        EndlessReplyServer proxy (zeltest::redirectTo (target.url()));
        ASSERT_TRUE (target.isListening() && proxy.isListening());
        const ScopedProxy throughTheProxy ("http://127.0.0.1:" + std::to_string (proxy.getPort()));
        const auto postersBefore = zeltest::threadsNamed ("Http poster");

        zeltest::HangWatchdog watchdog ("an update check against a hostile https server");
        FirstInstance first;
        ASSERT_NO_FATAL_FAILURE (hostFirstInstance (first));

        // The thread names itself once it runs, which a busy machine delays.
        pid_t poster = 0;
        zeltest::eventually ([&] { return (poster = zeltest::threadNamedSince ("Http poster", postersBefore)) != 0; }, 10000);
        EndlessReplyServer::Served served;
        const bool ended = target.waitForServed (served, 20000);
        const auto read = zeltest::SocketReads::of (poster).bytes;

        releaseComponent (first);
        unload (first);

        ASSERT_NE (poster, 0) << "the module made no update check";
        ASSERT_TRUE (ended) << "the update check never reached the https server, or never left it";
        EXPECT_EQ (served.handshake.offeredProtocols, "http/1.1 ");
        EXPECT_LE (read, redirectReply + receivedCap + zeltest::TLS_RECORD_WIRE_BYTES) << "the update check read " << read << " bytes";
        std::printf ("%s: the update check read %zu bytes, the server sent %llu\n", c.name, read, served.sent);
    }
}

TEST (Vst3ModuleUnload, AnUpdateCheckLeavesAloneTheFileTheHostOpensAtTheNumberOfItsLostConnectionAttempt)
{
    // Whoever answers the update address can redirect the check to a name of
    // theirs with two addresses: [::1], which never connects, and 127.0.0.1,
    // which sends past the cap on what a transfer reads. curl closes the IPv6
    // attempt once the IPv4 one wins, without telling, and the host's next
    // file takes that number; the cut at the cap must leave it alone.
    const std::string name = "two-addresses.invalid";
    std::mutex lock;
    zeltest::FileAtANumber hostFile;
    std::string placing = "the update check never reached the server";
    std::vector<pid_t> postersBefore = zeltest::threadsNamed ("Http poster");

    auto options = zeltest::plainReply ("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=", std::string (64 * 1024, 'a'));
    options.afterHead = [&]
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto poster = zeltest::threadNamedSince ("Http poster", postersBefore);
        placing = "the update check made no IPv6 attempt";
        for (const auto& opened : zeltest::socketsOpenedBy (poster))
        {
            if (opened.family == AF_INET6 && opened.type == SOCK_STREAM)
            {
                placing = hostFile.openAt (opened.number);
                break;
            }
        }
    };
    EndlessReplyServer target (options);
    zeltest::SilentListener silent (zeltest::SilentListener::Queue::full, "::1", target.getPort());
    EndlessReplyServer proxy (zeltest::redirectTo ("http://" + name + ":" + std::to_string (target.getPort()) + "/pluginInit/"));
    ASSERT_TRUE (target.isListening() && silent.isListening() && proxy.isListening());
    ASSERT_TRUE (silent.holdsNewConnections());
    const zeltest::ScopedListedName twoAddresses (name, { "::1", "127.0.0.1" });
    const ScopedProxy throughTheProxy ("http://127.0.0.1:" + std::to_string (proxy.getPort()));
    setenv ("no_proxy", name.c_str(), 1);   // the redirect's target goes direct

    zeltest::HangWatchdog watchdog ("an update check redirected to a name with two addresses");
    FirstInstance first;
    ASSERT_NO_FATAL_FAILURE (hostFirstInstance (first));
    EndlessReplyServer::Served served;
    const bool ended = target.waitForServed (served, 20000);
    releaseComponent (first);
    unload (first);
    unsetenv ("no_proxy");

    ASSERT_TRUE (ended) << "the update check never reached the server, or never left it";
    const std::lock_guard<std::mutex> l (lock);
    ASSERT_EQ (placing, "") << "the host's file could not be opened at the number of the lost attempt";
    EXPECT_EQ (hostFile.checkIntact(), "");
}
