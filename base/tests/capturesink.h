// A sink for tests: keeps every report it receives, whole, so that a test can check the level,
// source, line and text of what an error object reported. Attaches itself to an error object
// for its lifetime.
#pragma once

#include "eError.h"
#include "eErrorSink.h"

#include <string>
#include <vector>

struct CapturedReport {
    std::string errorName;
    int level;
    std::string source;
    int line;
    std::string message;
};

class CaptureSink : public eCErrorSink {
  public:
    explicit CaptureSink(eCError& error) : error_(error) { error_.addSink(this, false); }
    ~CaptureSink() override { error_.removeSink(this); }
    CaptureSink(const CaptureSink&) = delete;
    CaptureSink& operator=(const CaptureSink&) = delete;

    void outputString(int, const char* text) override { lines.push_back(text); }
    void outputReport(const eCErrorReport& r) override {
        reports.push_back({r.errorName, r.level, r.source, r.line, r.message});
        eCErrorSink::outputReport(r);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const CapturedReport& r : reports)
            m.push_back(r.message);
        return m;
    }
    void clear() {
        reports.clear();
        lines.clear();
    }

    std::vector<CapturedReport> reports;
    std::vector<std::string> lines;

  private:
    eCError& error_;
};
