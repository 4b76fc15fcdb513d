// The figures of every benchmark run, kept by name so that the lines a benchmark program
// prints after its table come from the medians of the repetitions (from the median or
// mean aggregates when only those are reported), never from whichever run came last.
// A figure is a counter of the run, "seconds": its real time per iteration, or "cpu
// seconds": its CPU time per iteration (the whole process's where the benchmark asks).
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qvt::bench {

class Figures : public benchmark::ConsoleReporter {
public:
    Figures() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                runs_[name].push_back(valuesOf(run));
            } else if (run.aggregate_name == "median" || run.aggregate_name == "mean") {
                aggregates_[name][run.aggregate_name] = valuesOf(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median over the repetitions of the benchmark's figure; 0 when it did not run.
    double operator()(const std::string& benchmark, const std::string& figure) const {
        if (const auto it = runs_.find(benchmark); it != runs_.end()) {
            std::vector<double> values;
            for (const Values& run : it->second) {
                if (const auto v = run.find(figure); v != run.end()) values.push_back(v->second);
            }
            if (!values.empty()) return median(values);
        }
        if (const auto it = aggregates_.find(benchmark); it != aggregates_.end()) {
            for (const char* kind : {"median", "mean"}) {
                const auto aggregate = it->second.find(kind);
                if (aggregate == it->second.end()) continue;
                if (const auto v = aggregate->second.find(figure); v != aggregate->second.end()) return v->second;
            }
        }
        return 0;
    }

    // How many repetitions the figures stand for (1 without repetitions).
    size_t repetitions(const std::string& benchmark) const {
        const auto it = runs_.find(benchmark);
        return it == runs_.end() || it->second.empty() ? 1 : it->second.size();
    }

    // "median of 5 runs" or "one run", for the lines printed after the table.
    std::string basis(const std::string& benchmark) const {
        const size_t n = repetitions(benchmark);
        if (runs_.count(benchmark) == 0 && aggregates_.count(benchmark) != 0) return "medians of the repetitions";
        return n > 1 ? "medians of " + std::to_string(n) + " repetitions" : "one run";
    }

private:
    using Values = std::map<std::string, double>;

    static Values valuesOf(const Run& run) {
        Values values;
        for (const auto& [name, counter] : run.counters) values[name] = counter.value;
        values["seconds"] = run.real_accumulated_time / static_cast<double>(run.iterations);
        values["cpu seconds"] = run.cpu_accumulated_time / static_cast<double>(run.iterations);
        return values;
    }
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::vector<Values>> runs_;
    std::map<std::string, std::map<std::string, Values>> aggregates_;
};

// Time spent in one part of an iteration, summed by name, for the figures the benchmark's
// own timer cannot single out.
class Timings {
public:
    void record(const std::string& name, std::chrono::steady_clock::time_point start) {
        auto& [seconds, runs] = parts_[name];
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
    }
    // Seconds a run; 0 when it never ran.
    double perRun(const std::string& name) const {
        const auto it = parts_.find(name);
        return it == parts_.end() || it->second.second == 0 ? 0 : it->second.first / static_cast<double>(it->second.second);
    }

private:
    std::map<std::string, std::pair<double, uint64_t>> parts_;
};

// Runs the benchmarks the command line selects with the figures kept; false on a bad
// command line.
inline bool runBenchmarks(int& argc, char** argv, Figures& figures) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();
    return true;
}

}  // namespace qvt::bench
