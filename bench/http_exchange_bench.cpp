// Reading the update service's reply over loopback, in time per exchange:
// headers that fill the cap take about as long in thousands of short lines
// (one name joined, or as many names) as in one long line, and a flood of
// header lines is refused once it passes the cap, not read to its end.
#include "HttpExchange.h"
#include "LocalHttpServer.h"
#include "processor/update/UpdateCheckSupport.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
using zeltest::repeated;

const std::string BODY = "{\"latestVersionInt\": 65798, \"latestVersion\": \"1.1.6\"}";

std::string numberedLines (size_t atLeastBytes)
{
    std::string result;
    for (int i = 0; result.size() < atLeastBytes; ++i)
        result += "X-" + std::to_string (i) + ": a\r\n";
    return result;
}

// Header lines that stay just under the cap with the usual ones added.
constexpr size_t FILL = zel::HTTP_EXCHANGE_MAX_HEADER_BYTES - 200;

std::string reply (const std::string& lines, const std::string& before = {})
{
    return before + "HTTP/1.1 200 OK\r\n" + lines + "Content-Type: application/json\r\nContent-Length: "
           + std::to_string (BODY.size()) + "\r\nConnection: close\r\n\r\n" + BODY;
}

void exchange (benchmark::State& state, const std::string& raw, zel::HttpExchangeReply::Outcome expected)
{
    LocalHttpServer server;
    LocalHttpServer::Reply answer;
    answer.raw = raw;
    server.setReply (answer);

    zel::HttpExchange request;
    request.method = "GET";
    request.url = server.urlFor ("/pluginInit/");
    const std::atomic<bool> cancelled { false };
    for (auto _ : state)
    {
        const auto result = zel::performHttpExchange (request, 3000, juce::Time::getMillisecondCounter() + 4000, 16384, cancelled);
        if (result.outcome != expected)
        {
            state.SkipWithError ("unexpected outcome");
            break;
        }
    }
    state.counters["bytes"] = (double) raw.size();
}

using Outcome = zel::HttpExchangeReply::Outcome;

void few_headers (benchmark::State& s)           { exchange (s, reply ({}), Outcome::complete); }
void one_long_line (benchmark::State& s)         { exchange (s, reply ("X-Pad: " + std::string (FILL - 9, 'x') + "\r\n"), Outcome::complete); }
void short_lines_one_name (benchmark::State& s)  { exchange (s, reply (repeated ("X-Many: a\r\n", FILL - 11)), Outcome::complete); }
void short_lines_many_names (benchmark::State& s){ exchange (s, reply (numberedLines (FILL - 16)), Outcome::complete); }

void interim_then_final (benchmark::State& s)
{
    const std::string interim = "HTTP/1.1 103 Early Hints\r\n" + repeated ("X-Early: a\r\n", zel::HTTP_EXCHANGE_MAX_INTERIM_BYTES - 200) + "\r\n";
    exchange (s, reply (repeated ("X-Many: a\r\n", FILL - 11), interim), Outcome::complete);
}

void flood_refused (benchmark::State& s)
{
    exchange (s, "HTTP/1.1 200 OK\r\n" + repeated (repeated ("X-Flood: a\r\n", 12 * 1024) + "HTTP/x: y\r\n", 290 * 1024)
                     + "Content-Length: 2\r\n\r\n{}",
              Outcome::tooLong);
}
}

BENCHMARK (few_headers)->Unit (benchmark::kMicrosecond);
BENCHMARK (one_long_line)->Unit (benchmark::kMicrosecond);
BENCHMARK (short_lines_one_name)->Unit (benchmark::kMicrosecond);
BENCHMARK (short_lines_many_names)->Unit (benchmark::kMicrosecond);
BENCHMARK (interim_then_final)->Unit (benchmark::kMicrosecond);
BENCHMARK (flood_refused)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
