/*
 * Keeps the received bytes and parses them lazily: take discards the earlier parse, and the first
 * root call parses once, so a failed parse is not retried until the next take.
 */
#include "app/session/ReceivedConfiguration.h"

#include <exception>

void ReceivedConfiguration::take(QByteArray bytes) {
    bytes_ = std::move(bytes);
    parsed_.setActive(false);
    parseTried_ = false;
}

// A parse that throws leaves the document inactive, so callers get a null node rather than an
// exception.
IXMLNode ReceivedConfiguration::root() {
    if (!parseTried_) {
        parseTried_ = true;
        try {
            parsed_.loadFromBytes(bytes_);
        } catch (const std::exception&) {
            // Nothing to compare with: every setting counts as new.
        }
    }
    return parsed_.active() ? parsed_.documentElement() : IXMLNode();
}
