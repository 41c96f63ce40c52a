#pragma once

// How the device answered a document "Set" sent: it took all of it, part of it, it
// refused the password the connection logged in with, or it said nothing in time (or
// closed the connection without a word).
enum class ApplyOutcome { Applied, PartlyApplied, WrongPassword, NotConfirmed };

// The kind the history gives the file of a document sent with this outcome.
inline const char* SentFileKind(ApplyOutcome outcome) {
    switch (outcome) {
    case ApplyOutcome::Applied:
        return "sent-applied";
    case ApplyOutcome::PartlyApplied:
        return "sent-partly-applied";
    case ApplyOutcome::WrongPassword:
        return "sent-wrong-password";
    case ApplyOutcome::NotConfirmed:
        break;
    }
    return "sent-not-confirmed";
}
