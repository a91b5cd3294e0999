/*
 * Gives operations typed access to their arguments: each reader fetches the entry through one
 * bounds-checked lookup, compares its kind tag, and only then uses the field that kind fills.
 */
#include "fio/fio_args.h"

namespace {

const FioArg* fio_argument(const FioArgList& list, int index) {
    // The count leaves out the MISSING entry that fio appends, so an index equal to count gives
    // nullptr.
    if (list.args == nullptr || index < 0 || index >= list.count) return nullptr;
    return &list.args[index];
}

bool fio_is_kind(const FioArg* arg, FioArg::Kind kind) { return arg != nullptr && arg->kind == kind; }

}  // namespace

int16_t fio_arg_int(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    if (!fio_is_kind(arg, FioArg::INTEGER)) return 0;
    // 70000 reads as 4464 and 40000 as -25536; a caller that needs an unsigned length casts the
    // result back to uint16_t.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(arg->integer)));
}

int32_t fio_arg_long(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    return fio_is_kind(arg, FioArg::INTEGER) ? arg->integer : 0;
}

char* fio_arg_name(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    if (fio_is_kind(arg, FioArg::NAME) && arg->pointer != nullptr) return static_cast<char*>(arg->pointer);
    // Modifiable, as operations upper-case their name in place.
    static char empty_name[1];
    // The array is shared by all calls, so the terminator is put back in case an earlier caller
    // wrote over it.
    empty_name[0] = '\0';
    return empty_name;
}

void* fio_arg_out_buffer(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    // A char array arrives as NAME, so that kind must pass too; CONST_BUFFER is refused because
    // the operation writes through the result.
    if (fio_is_kind(arg, FioArg::BUFFER) || fio_is_kind(arg, FioArg::NAME)) return arg->pointer;
    return nullptr;
}

const void* fio_arg_in_buffer(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    if (fio_is_kind(arg, FioArg::CONST_BUFFER)) return arg->const_pointer;
    if (fio_is_kind(arg, FioArg::BUFFER) || fio_is_kind(arg, FioArg::NAME)) return arg->pointer;
    return nullptr;
}

FioHandle* fio_arg_handle_out(const FioArgList& list, int index) {
    const FioArg* arg = fio_argument(list, index);
    return fio_is_kind(arg, FioArg::HANDLE_OUT) ? static_cast<FioHandle*>(arg->pointer) : nullptr;
}
