/*
 * Checks that a binary property list is well formed and within the given limits, without building
 * any of its values. run reads the 32-byte trailer and checks the sizes, object count and offset
 * table against the input. walk then goes depth-first from the top object over an explicit path of
 * frames, and describe decodes each object once and bounds its bytes. Each object has an
 * ObjectState: unseen, open on the path, or done, plus its container height and its node count
 * once shared parts are expanded. A later reference to a finished object adds these stored totals
 * to its parent instead of walking it again.
 */
#include "platform/foundation/BinaryPlistCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The trailer is the last 32 bytes: the offset-entry size at byte 6, the reference size at byte 7,
// then three big-endian 64-bit fields at bytes 8, 16 and 24 (object count, top object, start of
// the offset table).
constexpr std::size_t trailerSize = 32;
constexpr std::size_t headerSize = 8;

// Folds the bytes in, most significant first, so 01 02 reads as 258; every caller passes a size
// from 1 to 8, so the result fits.
std::uint64_t readBigEndian(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// What describe reports about one object; for an array or dictionary, also where its reference
// list starts and how many references it holds (keys and values together).
struct ObjectExtent {
    enum class Kind : std::uint8_t { Scalar, String, Array, Dictionary };
    Kind kind = Kind::Scalar;
    std::uint64_t firstReference = 0; // offset of the reference list of a container
    std::uint64_t count = 0;          // entries of a container
};

// Kept small: there is one per object of the input.
struct ObjectState {
    std::uint8_t mark = 0; // 0 unseen, 1 on the current path, 2 done
    bool isString = false;
    // Zero for anything that is not a container; entering a container sets it to 1, and each child
    // container raises it to the child's height plus one.
    std::uint16_t height = 0; // containers below and including this one
    // addNodes caps it at nodeLimit + 1, so the 32-bit count never wraps.
    std::uint32_t nodes = 0;  // nodes once shared parts are expanded (saturating)
};

// Reused from call to call on a thread: a fresh large block per call would
// make malloc consolidate its free lists each time, which costs more than the
// whole check.
class StateScratch {
public:
    // The first scratch on a thread takes the thread-local vector; a second one built while that
    // is still in use gets its own vector, so two live checks never share states.
    StateScratch() {
        if (!inUse_) {
            inUse_ = true;
            states_ = &shared_;
        } else {
            states_ = &own_;
        }
    }
    ~StateScratch() {
        if (states_ != &shared_)
            return;
        // The capacity is counted in elements: a vector that grew past 1 << 20 entries is
        // released, and a smaller one keeps its capacity for the next call.
        if (shared_.capacity() > (1u << 20))
            std::vector<ObjectState>().swap(shared_);
        inUse_ = false;
    }
    StateScratch(const StateScratch&) = delete;
    StateScratch& operator=(const StateScratch&) = delete;
    std::vector<ObjectState>& states() { return *states_; }

private:
    static thread_local std::vector<ObjectState> shared_;
    static thread_local bool inUse_;
    std::vector<ObjectState> own_;
    std::vector<ObjectState>* states_;
};

thread_local std::vector<ObjectState> StateScratch::shared_;
thread_local bool StateScratch::inUse_ = false;

// scratch_ is declared before states_, so it is built first and states_ can bind to its vector in
// the initializer list.
class Checker {
public:
    Checker(std::span<const std::uint8_t> bytes, const BinaryPlistLimits& limits)
        : bytes_(bytes), limits_(limits), states_(scratch_.states()) {}

    std::optional<std::string> run() {
        // The smallest accepted input is 8 + 1 + 32 = 41 bytes: the header, at least one object
        // byte, and the trailer.
        if (bytes_.size() < headerSize + 1 + trailerSize || std::memcmp(bytes_.data(), "bplist00", 8) != 0)
            return "not a binary property list";
        const std::uint8_t* trailer = bytes_.data() + bytes_.size() - trailerSize;
        offsetSize_ = trailer[6];
        referenceSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        const std::uint64_t topObject = readBigEndian(trailer + 16, 8);
        offsetTable_ = readBigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = bytes_.size() - trailerSize;
        // Limiting both sizes to 1..8 lets readBigEndian read any offset or reference into 64
        // bits.
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8)
            return "bad sizes in the trailer";
        if (objectCount_ == 0 || topObject >= objectCount_)
            return "bad object count in the trailer";
        // The table must start after the header and at least one object byte and must end before
        // the trailer; dividing instead of multiplying avoids overflow. Example: a 100-byte input
        // with the table at 50 has tableEnd 68, so with 2-byte offsets at most (68 - 50) / 2 = 9
        // objects fit.
        if (offsetTable_ < headerSize + 1 || offsetTable_ > tableEnd ||
            objectCount_ > (tableEnd - offsetTable_) / offsetSize_)
            return "offset table outside the data";
        // objectCount_ is already bounded by the table's bytes, so this vector has at most about
        // one entry per input byte.
        states_.assign(objectCount_, State{});
        return walk(topObject);
    }

private:
    using State = ObjectState;

    // Finds the object through the offset table and splits its marker byte: the high nibble is the
    // type and the low nibble is inline info. Scalars are size-checked and return here; the other
    // known types go on to a length and a bounds check against the start of the offset table.
    std::optional<std::string> describe(std::uint64_t object, ObjectExtent& extent) {
        const std::uint64_t offset =
            readBigEndian(bytes_.data() + offsetTable_ + object * offsetSize_, offsetSize_);
        // Object bytes must lie between the header and the offset table, so reading the marker
        // stays in range.
        if (offset < headerSize || offset >= offsetTable_)
            return "object offset outside the data";
        const std::uint8_t marker = bytes_[offset];
        const unsigned type = marker >> 4;
        const unsigned info = marker & 0x0f;
        std::uint64_t position = offset + 1;
        // position is at most offsetTable_ here, so subtracting cannot underflow, and the test
        // never computes position + length.
        auto fits = [&](std::uint64_t length) { return length <= offsetTable_ - position; };

        switch (type) {
        case 0x0: // only the booleans are in use
            if (info != 0x8 && info != 0x9)
                return "unknown simple object";
            return std::nullopt;
        case 0x1:
            // Info 0..3 selects 1, 2, 4 or 8 bytes; for example, info 2 needs 4 bytes after the
            // marker.
            if (info > 3 || !fits(std::uint64_t{1} << info))
                return "bad integer";
            return std::nullopt;
        case 0x2:
            if ((info != 2 && info != 3) || !fits(std::uint64_t{1} << info))
                return "bad real";
            return std::nullopt;
        case 0x3:
            if (info != 3 || !fits(8))
                return "bad date";
            return std::nullopt;
        case 0x8:
            // A UID takes info + 1 bytes, from 1 to 8.
            if (info > 7 || !fits(info + 1))
                return "bad UID";
            return std::nullopt;
        // These types carry a count: 0x4 counts bytes and stays a scalar here, 0x5 and 0x6 are
        // texts of 1- and 2-byte units, and 0xA and 0xD are containers.
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xD:
            break;
        default:
            return "unknown object kind";
        }

        std::uint64_t count = info;
        // Info 0xf means the count follows as an integer object. Example: 0x11 0x01 0x2C has size
        // nibble 1, so it is 2 bytes, and gives count 300; position moves by 3.
        if (info == 0x0f) {
            if (!fits(1))
                return "truncated length";
            const std::uint8_t lengthMarker = bytes_[position];
            const unsigned lengthSize = 1u << (lengthMarker & 0x0f);
            // A size nibble above 3 gives more than 8 bytes and is rejected before readBigEndian
            // is called.
            if ((lengthMarker >> 4) != 0x1 || lengthSize > 8 || !fits(1 + lengthSize))
                return "bad length";
            count = readBigEndian(bytes_.data() + position + 1, lengthSize);
            position += 1 + lengthSize;
        }
        // Bytes per counted item; a dictionary's count is in pairs, each pair one key reference
        // and one value reference.
        const std::uint64_t unit = type == 0x6   ? 2
                                   : type == 0xA ? referenceSize_
                                   : type == 0xD ? 2 * referenceSize_
                                                 : 1;
        // Dividing the remaining bytes keeps count * unit from overflowing. Example: with 10 bytes
        // left and 2-byte references, a dictionary may hold at most 10 / 4 = 2 pairs.
        if (count > (offsetTable_ - position) / unit)
            return "object longer than the data";
        if (type == 0x5 || type == 0x6) {
            extent.kind = ObjectExtent::Kind::String;
            // libplist aborts the process on a NUL character inside a text.
            const std::uint8_t* text = bytes_.data() + position;
            // A one-byte text is scanned with memchr; a two-byte text is rejected only when both
            // bytes of one unit are zero.
            if (type == 0x5 && std::memchr(text, 0, count))
                return "text with a NUL character";
            for (std::uint64_t i = 0; type == 0x6 && i < count; ++i) {
                if (text[2 * i] == 0 && text[2 * i + 1] == 0)
                    return "text with a NUL character";
            }
        }
        if (type == 0xA || type == 0xD) {
            extent.kind = type == 0xA ? ObjectExtent::Kind::Array : ObjectExtent::Kind::Dictionary;
            extent.firstReference = position;
            // The list holds all the keys first and then all the values, so walk treats the first
            // half of the references as keys.
            extent.count = type == 0xA ? count : 2 * count;
        }
        return std::nullopt;
    }

    // describe has already checked that the whole list lies before the offset table, so any index
    // below extent.count reads in range.
    std::uint64_t reference(const ObjectExtent& extent, std::uint64_t index) const {
        return readBigEndian(bytes_.data() + extent.firstReference + index * referenceSize_, referenceSize_);
    }

    // Depth-first without recursion; each object is described and summed once.
    std::optional<std::string> walk(std::uint64_t top) {
        // Twice the input size, but at least the configured allowance, and capped so that
        // nodeLimit + 1 still fits the 32-bit counter. Example: with the default allowance of
        // 65,536, a 10,000-byte input allows 65,536 nodes and a 100,000-byte input allows 200,000.
        const std::uint64_t nodeLimit =
            std::min<std::uint64_t>(0xfffffffe, std::max<std::uint64_t>(limits_.minimumNodeAllowance,
                                                                        2 * std::uint64_t{bytes_.size()}));
        struct Frame {
            std::uint64_t object;
            std::uint64_t next; // next reference to follow
            ObjectExtent extent;
        };
        std::vector<Frame> path;
        // Saturating add: the sum is computed in 64 bits and held at nodeLimit + 1, which is still
        // enough to tell that the limit was passed.
        auto addNodes = [&](State& state, std::uint64_t nodes) {
            state.nodes = static_cast<std::uint32_t>(std::min(nodeLimit + 1, state.nodes + nodes));
        };
        // Describes an unseen object; a container goes on the path.
        auto enter = [&](std::uint64_t object) -> std::optional<std::string> {
            // The object counts as one node. A container is marked open with height 1 and pushed;
            // the depth test counts the containers already open, so with maximumDepth 256 the
            // 257th nested container fails. A scalar or string is done at once.
            ObjectExtent extent;
            if (auto error = describe(object, extent))
                return error;
            State& state = states_[object];
            state.nodes = 1;
            state.isString = extent.kind == ObjectExtent::Kind::String;
            if (extent.kind == ObjectExtent::Kind::Array || extent.kind == ObjectExtent::Kind::Dictionary) {
                if (path.size() >= limits_.maximumDepth)
                    return "nesting too deep";
                state.mark = 1;
                state.height = 1;
                path.push_back({object, 0, extent});
            } else {
                state.mark = 2;
            }
            return std::nullopt;
        };
        if (auto error = enter(top))
            return error;
        // Each pass either closes the innermost container or follows its next reference.
        while (!path.empty()) {
            // frame is used only before enter runs, because a push onto path can move it; parent
            // points into states_, which does not grow during the walk.
            Frame& frame = path.back();
            State& parent = states_[frame.object];
            // Every reference has been followed, so this container's totals are complete and pass
            // to the container below it on the path.
            if (frame.next == frame.extent.count) {
                parent.mark = 2;
                path.pop_back();
                if (parent.nodes > nodeLimit)
                    return "too many nodes once shared parts are expanded";
                if (!path.empty()) {
                    State& above = states_[path.back().object];
                    above.height = std::max<std::uint16_t>(above.height, parent.height + 1);
                    addNodes(above, parent.nodes);
                }
                continue;
            }
            const std::uint64_t index = frame.next++;
            const std::uint64_t child = reference(frame.extent, index);
            // The first half of a dictionary's references are keys.
            const bool isKey =
                frame.extent.kind == ObjectExtent::Kind::Dictionary && index < frame.extent.count / 2;
            if (child >= objectCount_)
                return "reference outside the object table";
            State& state = states_[child];
            // A reference to a container that is still open on the path is a cycle.
            if (state.mark == 1)
                return "reference cycle";
            if (state.mark == 0) {
                if (auto error = enter(child)) // may move path's frames
                    return error;
                // Tested after enter, because enter is what sets isString for a newly seen object.
                if (isKey && !state.isString)
                    return "dictionary key that is not a string";
                // A new container is still open and adds its total when it is left; a scalar or
                // string adds its single node now.
                if (state.mark == 2)
                    addNodes(parent, 1); // a container is summed when it is left
                continue;
            }
            // Seen before: a shared part, expanded again by the parser.
            if (isKey && !state.isString)
                return "dictionary key that is not a string";
            // A shared container of height h reached with d containers open is copied in as a
            // subtree reaching d + h deep. Example: 250 open frames plus a shared height of 7
            // gives 257, over the default 256.
            if (path.size() + state.height > limits_.maximumDepth)
                return "nesting too deep";
            // Only containers have a height above zero.
            if (state.height > 0)
                parent.height = std::max<std::uint16_t>(parent.height, state.height + 1);
            // Adds the full expanded count again on each reference. Example: a 1,000-node
            // container referenced three times from one parent adds 1,000 when it is first left
            // and 1,000 for each of the two later references, 3,000 in all.
            addNodes(parent, state.nodes);
            if (parent.nodes > nodeLimit)
                return "too many nodes once shared parts are expanded";
        }
        return std::nullopt;
    }

    std::span<const std::uint8_t> bytes_;
    BinaryPlistLimits limits_;
    // Bytes per offset-table entry and per object reference; run has checked that both are from 1
    // to 8.
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    // Start of the offset table, which is also the end of the object bytes that describe checks
    // against.
    std::uint64_t offsetTable_ = 0;
    StateScratch scratch_;
    std::vector<State>& states_;
};

} // namespace

// Builds one Checker per call; its scratch hands the thread's vector back when the checker is
// destroyed at the end of this statement.
std::optional<std::string> checkBinaryPlist(std::span<const std::uint8_t> bytes,
                                            const BinaryPlistLimits& limits) {
    return Checker(bytes, limits).run();
}

} // namespace platform
