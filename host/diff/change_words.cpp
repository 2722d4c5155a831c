#include "change_words.h"

namespace hostdiff {

const char* ChangeWord(BoardDifference::Kind kind) {
    switch (kind) {
        case BoardDifference::Kind::Added: return "added";
        case BoardDifference::Kind::Removed: return "removed";
        case BoardDifference::Kind::Renamed: return "renamed";
        case BoardDifference::Kind::Replaced: return "replaced";
        case BoardDifference::Kind::Changed: break;
    }
    return "changed";
}

const char* ChangeWord(PortDifference::Kind kind) {
    switch (kind) {
        case PortDifference::Kind::Added: return "added";
        case PortDifference::Kind::Removed: return "removed";
        case PortDifference::Kind::Moved: return "moved";
        case PortDifference::Kind::Changed: break;
    }
    return "changed";
}

const char* ChangeWord(ObjectDifference::Kind kind) {
    switch (kind) {
        case ObjectDifference::Kind::Added: return "added";
        case ObjectDifference::Kind::Removed: return "removed";
        case ObjectDifference::Kind::Changed: break;
    }
    return "changed";
}

}  // namespace hostdiff
