#pragma once
// kit::Analytics: usage statistics services (page views and events). Nothing leaves the machine:
// each service writes what it is told to its log, which tests and developers read. The app uses
// two, each with its own key: analytics() and statistics(). Main thread only.

#include <string>
#include <vector>

namespace kit {

class Analytics {
public:
    struct Start {
        std::string appKey;
        int reportPolicy = 0;
        std::string channelId;
    };

    static Analytics& analytics();
    static Analytics& statistics();
    // Empties both logs and settings (tests).
    static void reset();

    void start(const Start& start);
    void setAppVersion(const std::string& version) { appVersion_ = version; }
    void updateOnlineConfig();
    void beginLogPageView(const std::string& page);
    void endLogPageView(const std::string& page);
    void event(const std::string& name);

    // "start KEY", "online config", "begin PAGE", "end PAGE", "event NAME", in order.
    const std::vector<std::string>& log() const { return log_; }
    const std::vector<Start>& starts() const { return starts_; }
    const std::string& appVersion() const { return appVersion_; }

    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

private:
    Analytics() = default;
    void clear();
    std::vector<std::string> log_;
    std::vector<Start> starts_;
    std::string appVersion_;
};

} // namespace kit
