// The script code objects and contexts, and the interpreter.

#include "Engine/Sound/SndScript.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndMusic.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/Snd.h"

namespace {

// Turns a chunk file into a shared code object and interprets it for many contexts, a slice at a
// time. SndScriptCompile builds the code and its name list, SndScriptCreateContext ties a context
// to them, and each SndScriptRun resumes where the last one paused, returning the delay before the
// next. Shaping instructions gather flags, values and envelopes in the context until a play
// instruction hands them to a child sound or music, whose handles the context then owns. The
// program counter, stack and variables survive between runs in the context, while error and end
// state belongs to a single run. One random generator serves every context.
constexpr uint32_t SND_SCRIPT_CODE_KEY = HandleKey('s', 'c', 'o', 'd');
constexpr uint32_t SND_SCRIPT_CONTEXT_KEY = HandleKey('s', 'c', 't', 'x');
// The host's flags a child keeps: handleless, filter, no-interrupt and high priority.
constexpr uint32_t SND_SCRIPT_HOST_FLAGS = 0x8001a000;
constexpr uint32_t SND_SCRIPT_CHILD_TYPE = 1;

// Starts from a fixed seed, so the draws repeat from one process to the next until
// SndScriptSeedRandom is called. Contexts share the sequence, so the order in which scripts run
// affects what each of them draws.
CRandom s_random = [] {
    CRandom r;
    r.Seed(1);
    return r;
}();

// Written only by SndScriptCompile; contexts just read it, which is why several can share one
// object through its reference count.
class CSndScriptCode : public CRefObj {
public:
    std::vector<uint8_t> m_code;
    std::vector<std::u16string> m_names;  // empty where a name was refused
    std::u16string m_folder;              // ends in '/'; empty for a script named by file id
};

// Everything a paused script needs to go on: a run keeps no other state, so a WAIT is simply a
// return from Run with m_pc already past it.
class CSndScriptContext : public CRefObj {
public:
    ~CSndScriptContext() override;

    // A counted reference, taken in SndScriptCreateContext and given back in the destructor.
    CSndScriptCode* m_code = nullptr;
    // The settings for the next child. Position and distance start from the host; the flags decide
    // which of the other values were set by the script.
    SndPlayInfo m_info = {};
    SndEnvelopes m_env;
    // Owned handles: each is closed exactly once, by Run when the child has ended, or by stop,
    // reset or the destructor.
    std::vector<HSound> m_children;
    HMusic m_music = nullptr;
    // Set by REVERB and cleared by SndScriptTakeReverbChosen, so the host reacts once to each
    // choice while m_reverbPreset stays readable.
    int m_reverbChosen = 0;
    int32_t m_reverbPreset = -1;
    // The flags each PLAY falls back to once its sound has been started.
    uint32_t m_initialFlags = 0;
    int32_t m_3dMode = 3;  // 3: not yet taken from the category
    // A byte offset into the code, or SND_SCRIPT_ENDED.
    uint32_t m_pc = 0;
    uint32_t m_count = 0;
    int32_t m_stack[SND_SCRIPT_STACK] = {};
    int32_t m_vars[SND_SCRIPT_VARS] = {};
    std::unordered_map<uint32_t, int32_t> m_params;
};

CSndScriptContext::~CSndScriptContext() {
    for (HSound child : m_children) HandleClose(HandleOf(child));
    if (m_music) HandleClose(HandleOf(m_music));
    m_code->Release();
}

CSndScriptContext* SndContextOf(HSndScriptContext context) {
    CSndScriptContext* obj =
        context ? (CSndScriptContext*)HandleGet(HandleOf(context), SND_SCRIPT_CONTEXT_KEY) : nullptr;
    ASSERT_TEXT(obj, "context");
    return obj;
}

// A name the script may play: relative, inside its folder. '\' separators become '/'.
bool SndScriptNameAllowed(std::u16string* name) {
    // Done in place, so the name the caller stores has the changed separators too, and the checks
    // below need to know only one of them.
    std::replace(name->begin(), name->end(), u'\\', u'/');
    if (name->empty() || (*name)[0] >= 0x100) return true;  // an archive file id path
    // Refuses rooted names such as "/a.wav" and drive names such as "c:a.wav", neither of which
    // would stay under the folder.
    if ((*name)[0] == u'/' || (name->size() >= 2 && (*name)[1] == u':')) return false;
    size_t start = 0;
    // Compares whole path segments: "a/../b" is refused at its second segment, while "a..b/c"
    // passes. The test uses <= so that the last segment is checked as well; after it, start is
    // size + 1 and the loop ends.
    while (start <= name->size()) {
        size_t end = name->find(u'/', start);
        if (end == std::u16string::npos) end = name->size();
        if (name->compare(start, end - start, u"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The flags are meant to be added to others: mode 0 and unknown modes give no bits and clear none.
uint32_t SndThreeDFlags(int32_t mode) {
    switch (mode) {
    case 1: return SND_FLAG_3D | SND_FLAG_DISTANCE;
    case 2: return SND_FLAG_3D | SND_FLAG_MOVING | SND_FLAG_DISTANCE;
    default: return 0;
    }
}

// A random integer in lo..hi (both included). The span is taken in 64 bits, so the widest
// range a script can ask for does not wrap to a division by zero.
int64_t SndScriptRandom(int64_t lo, int64_t hi) {
    // Needs lo <= hi, which the callers ensure with min and max. For 3..5 the span is 3, so a draw
    // of 10 gives 3 + 10 % 3 = 4.
    uint64_t span = (uint64_t)(hi - lo) + 1;
    return lo + (int64_t)(s_random.Next() % span);
}

// One run of the interpreter over a context.
class CSndScriptRun {
public:
    // m_code is a reference into the context's code object, so the context must outlive the run;
    // SndScriptRun holds a reference on it for that time.
    explicit CSndScriptRun(CSndScriptContext* context) : m_ctx(context), m_code(context->m_code->m_code) {}

    uint32_t Run();

private:
    void Push(int32_t value) {
        // A push on a full stack is dropped without an error, and the script goes on with the
        // older values.
        if (m_ctx->m_count < SND_SCRIPT_STACK) m_ctx->m_stack[m_ctx->m_count++] = value;
    }
    int32_t Pop() {
        if (!m_ctx->m_count) {
            m_error = true;
            return m_ctx->m_stack[0];
        }
        return m_ctx->m_stack[--m_ctx->m_count];
    }
    int32_t& Top() {
        if (!m_ctx->m_count) {
            m_error = true;
            return m_ctx->m_stack[0];
        }
        return m_ctx->m_stack[m_ctx->m_count - 1];
    }
    // A value out of range flags the error and yields lo, so the rest of the instruction still
    // works with a value inside the range.
    int32_t PopRanged(int32_t lo, int32_t hi) {
        int32_t v = Pop();
        if (v < lo || v > hi) {
            m_error = true;
            return lo;
        }
        return v;
    }
    // Scripts hold integers only, so fractions come as hundredths: 150 on the stack is 1.5, and
    // the limits are compared after the division.
    float PopFloat(float lo, float hi) {
        float v = (float)Pop() / 100.0f;
        if (v < lo || v > hi) {
            m_error = true;
            return lo;
        }
        return v;
    }
    // Binary operators: b = pop, then the top takes the result.
    template <typename F>
    void Binary(F op) {
        // The right operand is on top, so PUSH 7, PUSH 2, SUB leaves 5. The result overwrites the
        // left operand in place, and the stack shrinks by one.
        int32_t b = Pop();
        int32_t& top = Top();
        top = op(top, b);
    }

    bool Resolve(int32_t index, std::u16string* path) const;
    void PlayFile(int32_t index);
    void PlayMusicFile(int32_t index);
    bool ChildrenAlive();
    // Runs the instruction at the program counter; false when the run returns (*delay).
    bool Step(uint8_t op, const uint8_t* operand, uint32_t next, uint32_t* delay);

    CSndScriptContext* m_ctx;
    const std::vector<uint8_t>& m_code;
    // Either flag makes Run mark the script as ended for good; they are not kept in the context
    // because no later run needs them.
    bool m_error = false;
    bool m_ended = false;
};

// Fails for an index outside the list and for a refused name, which is stored empty. With folder
// "fx/door/" and name "open.wav" the path is "fx/door/open.wav".
bool CSndScriptRun::Resolve(int32_t index, std::u16string* path) const {
    const CSndScriptCode* code = m_ctx->m_code;
    if (index < 0 || (uint32_t)index >= code->m_names.size()) return false;
    const std::u16string& name = code->m_names[(size_t)index];
    if (name.empty()) return false;
    *path = (code->m_folder.empty() || name[0] >= 0x100) ? name : code->m_folder + name;
    return true;
}

void CSndScriptRun::PlayMusicFile(int32_t index) {
    std::u16string path;
    // An index that does not resolve returns before the current music is touched, and unlike in
    // PlayFile it is no script error.
    if (!Resolve(index, &path)) return;
    m_ctx->m_info.flags = (m_ctx->m_info.flags & ~SND_FLAG_TYPE_MASK) | SND_TYPE_MUSIC;
    // The context holds one piece of music at a time, so the old handle is closed before its slot
    // is overwritten.
    if (m_ctx->m_music) HandleClose(HandleOf(m_ctx->m_music));
    m_ctx->m_music = SndPlayMusic(path.c_str(), &m_ctx->m_info, &m_ctx->m_env);
}

// Consumes what the shaping instructions gathered. The type bits, usually set by CATEGORY, decide
// whether the file becomes the context's music or another child sound.
void CSndScriptRun::PlayFile(int32_t index) {
    SndPlayInfo& info = m_ctx->m_info;
    std::u16string path;
    if (!Resolve(index, &path)) {
        m_error = true;
    } else if ((info.flags & SND_FLAG_TYPE_MASK) == SND_TYPE_MUSIC) {
        info.flags |= SND_FLAG_MUSIC_FILE;
        SndSetMusicScriptValues(0, 0, 0);
        PlayMusicFile(index);
    } else {
        if (m_ctx->m_3dMode == 3) {
            // The first sound takes the 3-D mode of its category; later ones only MODE3D's.
            m_ctx->m_3dMode = SndGetCategory(info.categoryId)->Get3dMode();
            info.flags |= SndThreeDFlags(m_ctx->m_3dMode);
        }
        HSound child = SndCreateSound(path.c_str(), &info, &m_ctx->m_env);
        // A sound that could not be created is skipped, and the script goes on as if it had been
        // played.
        if (child) m_ctx->m_children.push_back(child);
    }
    // The next PLAY starts from the host's flags and empty envelopes. Pan, volume, category and
    // distance values stay in m_info, so flags have to be set again for those that depend on them.
    info.flags = m_ctx->m_initialFlags;
    m_ctx->m_env = SndEnvelopes();
}

// Trusts the child list without asking the sounds: Run has pruned it at the start, and a child
// started since then counts as alive until the next run.
bool CSndScriptRun::ChildrenAlive() {
    return !m_ctx->m_children.empty() || (m_ctx->m_music && SndIsMusicPlaying(m_ctx->m_music));
}

bool CSndScriptRun::Step(uint8_t op, const uint8_t* operand, uint32_t next, uint32_t* delay) {
    CSndScriptContext* ctx = m_ctx;
    SndPlayInfo& info = ctx->m_info;
    // Moved on before the instruction acts, so that a jump can overwrite it, a WAIT resumes behind
    // itself, and a SndScriptStop called from within the instruction is not undone.
    ctx->m_pc = next;
    switch (op) {
    case SND_OP_PUSHVAR:
        // An index of 32 or more is an error, and variable 0 is read in its place to keep the
        // access inside the array.
        if (operand[0] >= SND_SCRIPT_VARS) m_error = true;
        Push(ctx->m_vars[operand[0] < SND_SCRIPT_VARS ? operand[0] : 0]);
        break;
    // Copies the top value and leaves it on the stack; a script that no longer needs it has to
    // drop it.
    case SND_OP_STOREVAR: ctx->m_vars[operand[0] < SND_SCRIPT_VARS ? operand[0] : 0] = Top(); break;
    case SND_OP_PUSH: Push((int32_t)ByteLoadLe32(operand)); break;
    // Harmless on an empty stack, whereas POP ends the script there.
    case SND_OP_DROP:
        if (ctx->m_count) --ctx->m_count;
        break;
    // Sums wrap as 32-bit words do; the script's numbers never trap.
    case SND_OP_ADD: Binary([](int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }); break;
    case SND_OP_SUB: Binary([](int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }); break;
    case SND_OP_LESS: Binary([](int32_t a, int32_t b) { return (int32_t)(a < b); }); break;
    case SND_OP_EQUAL: Binary([](int32_t a, int32_t b) { return (int32_t)(a == b); }); break;
    case SND_OP_NOTEQUAL: Binary([](int32_t a, int32_t b) { return (int32_t)(a != b); }); break;
    // The target is not checked here: Run tests the offset before it fetches the next instruction,
    // and one beyond the code ends the script.
    case SND_OP_JZ:
        if (Pop() == 0) ctx->m_pc = ByteLoadLe16(operand);
        break;
    case SND_OP_JNZ:
        if (Pop() != 0) ctx->m_pc = ByteLoadLe16(operand);
        break;
    case SND_OP_JMP: ctx->m_pc = ByteLoadLe16(operand); break;
    case SND_OP_END: m_ended = true; break;
    case SND_OP_WAIT: {
        // Zero is out of range because a returned delay of 0 tells the timer pass that the host is
        // finished and may be destroyed.
        int32_t ms = PopRanged(1, (int32_t)SND_SCRIPT_MAX_WAIT_MS);
        if (m_error) break;
        *delay = (uint32_t)ms;
        return false;
    }
    case SND_OP_RANDOM: {
        int32_t b = Pop(), a = Pop();
        // The two bounds may be pushed in either order.
        Push((int32_t)SndScriptRandom(std::min(a, b), std::max(a, b)));
        break;
    }
    case SND_OP_RANDOMOTHER: {
        // The value to avoid lies deepest, below the two bounds.
        int32_t a = Pop(), b = Pop(), x = Pop();
        int64_t lo = std::min(a, b), hi = std::max(a, b);
        int64_t r = SndScriptRandom(lo, hi);
        // A draw equal to x is moved on by at least 1 and wrapped at the upper bound: for 1..3
        // with x = 3 and a draw of 3, adding 1 gives 4, and taking off the 3 values of the range
        // gives 1. With equal bounds the wrap lands on x again, as there is nothing else to
        // choose.
        if (r == x) {
            r += SndScriptRandom(1, std::max<int64_t>(hi - lo - 1, 1));
            if (r > hi) r -= hi - lo + 1;
        }
        Push((int32_t)r);
        break;
    }
    case SND_OP_PLAY: PlayFile(Pop()); break;
    case SND_OP_PAN:
        info.pan = PopFloat(-1.0f, 1.0f);
        info.flags |= SND_FLAG_PAN;
        break;
    case SND_OP_VOLUME:
        info.volumeValue = SndVolumeToUnits(PopFloat(0.0f, 1.0f));
        info.flags |= SND_FLAG_VOLUME;
        break;
    case SND_OP_FREQUENCY:
        info.frequencyRatio = PopFloat(0.2f, 2.0f);
        info.flags |= SND_FLAG_FREQUENCY;
        break;
    case SND_OP_MODE3D: {
        uint32_t m = (uint32_t)Pop();
        // A pan set earlier keeps modes 1 and 2 from adding their flags, so the order of PAN and
        // MODE3D matters. A negative mode becomes a large unsigned number and is ignored without
        // an error.
        if (m < 3 && (m == 0 || !(info.flags & SND_FLAG_PAN))) info.flags |= SndThreeDFlags((int32_t)m);
        break;
    }
    case SND_OP_POP: Pop(); break;
    case SND_OP_TIMEOUT: {
        uint32_t t = (uint32_t)Pop();
        info.timeoutMs = t;
        // A time of 0 asks for a looping child instead, which is not granted when the host itself
        // is handleless.
        if (t) info.flags |= SND_FLAG_TIMEOUT;
        else if (!(ctx->m_initialFlags & SND_FLAG_HANDLELESS)) info.flags |= SND_FLAG_LOOPING;
        break;
    }
    case SND_OP_VOLUMEKEY: {
        info.flags |= SND_FLAG_VOLUME | SND_FLAG_VOLUME_ENVELOPE;
        // The key's value is on top and its time below it, an order the pan and frequency keys
        // share.
        int32_t v = PopRanged(SND_UNITS_SILENT, 0);
        uint32_t t = (uint32_t)Pop();
        SndEnvelopeAddKey(&ctx->m_env.volume, (float)v, t);
        break;
    }
    case SND_OP_PANKEY: {
        info.flags |= SND_FLAG_PAN | SND_FLAG_PAN_ENVELOPE;
        float v = PopFloat(-1.0f, 1.0f);
        uint32_t t = (uint32_t)Pop();
        SndEnvelopeAddKey(&ctx->m_env.pan, v, t);
        break;
    }
    case SND_OP_FREQUENCYKEY: {
        info.flags |= SND_FLAG_FREQUENCY | SND_FLAG_FREQUENCY_ENVELOPE;
        float v = PopFloat(0.2f, 2.0f);
        uint32_t t = (uint32_t)Pop();
        SndEnvelopeAddKey(&ctx->m_env.frequency, v, t);
        break;
    }
    case SND_OP_VOLUMEUNITS: {
        int32_t v = Pop();
        // Out of range means silence here, not an error as in VOLUMEKEY.
        info.volumeValue = (v < SND_UNITS_SILENT || v > 0) ? SND_UNITS_SILENT : v;
        info.flags |= SND_FLAG_VOLUME;
        break;
    }
    case SND_OP_CATEGORY: {
        // The type bits are cleared first because the new type is combined with OR; bits left from
        // an earlier type would mix with it.
        info.flags = (info.flags & ~SND_FLAG_TYPE_MASK) | SND_FLAG_CATEGORY;
        info.categoryId = (uint32_t)Pop();
        // A category file may name a type no sound has; such a category adds none.
        int32_t type = SndGetCategory(info.categoryId)->GetSoundType();
        if (type >= 0 && (uint32_t)type < SND_NUM_TYPES) info.flags |= (uint32_t)type;
        break;
    }
    case SND_OP_PUSHMUSICMODE: Push(SndGetMusicMode()); break;
    // The file index is on top, with the three music values below it; they are passed on before
    // the music starts.
    case SND_OP_PLAYMUSIC: {
        int32_t i = Pop(), a = Pop(), b = Pop(), c = Pop();
        SndSetMusicScriptValues(a, b, c);
        info.flags = (info.flags & ~SND_FLAG_TYPE_MASK) | SND_TYPE_MUSIC;
        PlayMusicFile(i);
        break;
    }
    case SND_OP_WAITCHILDREN:
        if (ChildrenAlive()) {
            // This instruction has no operand, so the operand pointer is one past its opcode, and
            // subtracting 1 gives its own offset. The next run prunes ended children first and
            // then tests again.
            ctx->m_pc = (uint32_t)(operand - m_code.data()) - 1;  // this instruction again
            *delay = SND_SCRIPT_WAIT_CHILDREN_MS;
            return false;
        }
        break;
    case SND_OP_REVERB:
        // Stored unchecked; the host compares it with the number of presets before it joins the
        // blend.
        ctx->m_reverbPreset = Pop();
        ctx->m_reverbChosen = 1;
        break;
    case SND_OP_PUSHMUSICPLAYING: Push(ctx->m_music ? SndIsMusicPlaying(ctx->m_music) : 0); break;
    case SND_OP_STOPMUSIC: SndStopMusic(); break;
    case SND_OP_MUSICMODE: SndSetMusicMode(Pop(), 0); break;
    // Pushes the masked flag bit as it is, not 1, so scripts should test it with JZ or JNZ.
    case SND_OP_PUSHPRIORITY: Push((int32_t)(info.flags & SND_FLAG_HIGH_PRIORITY)); break;
    case SND_OP_PUSHMUSICTRACK: Push(SndGetValue(SND_KEY_MUSIC_TRACK)); break;
    case SND_OP_TESTMUSICTRACK: {
        uint32_t n = (uint32_t)Pop();
        // Only the low five bits of n count, so 35 tests bit 3. The result is the bit's own value:
        // with a track value of 12, n = 2 pushes 4.
        Push((int32_t)((uint32_t)SndGetValue(SND_KEY_MUSIC_TRACK) & (1u << (n & 31))));
        break;
    }
    case SND_OP_FILTER: info.flags |= SND_FLAG_FILTER; break;
    // The callback may stop this very script; the ended program counter then makes Run leave its
    // loop before the next instruction.
    case SND_OP_CALLBACK: SndInvokeCallback((uint32_t)Pop()); break;
    case SND_OP_STOPALLMUSIC: SndStopAllMusic((uint32_t)Pop()); break;
    case SND_OP_FADETYPE: {
        int32_t type = Pop();
        float scale = (float)Pop() / 100.0f;
        uint32_t ms = (uint32_t)Pop();
        // The fader takes only types that exist and scales in 0..1; anything else is the
        // script's error, not a reason to stop the program.
        if (type < 0 || (uint32_t)type >= SND_NUM_TYPES || !(scale >= 0.0f && scale <= 1.0f)) {
            m_error = true;
            break;
        }
        SndFadeTypeVolume((uint32_t)type, scale, ms);
        break;
    }
    case SND_OP_FADEENVIRONMENT: {
        float scale = (float)Pop() / 100.0f;
        uint32_t ms = (uint32_t)Pop();
        SndFadeEnvironment(scale, ms);
        break;
    }
    case SND_OP_DISTANCE: info.distance = 12.0f * (float)Pop(); break;
    case SND_OP_SETPARAM: {
        uint32_t key = (uint32_t)Pop();
        int32_t value = Pop();
        // The same table SndScriptSetContextParam writes, so the game and the script can pass
        // values both ways; a key never set reads as 0.
        ctx->m_params[key] = value;
        break;
    }
    case SND_OP_GETPARAM: {
        auto it = ctx->m_params.find((uint32_t)Pop());
        Push(it == ctx->m_params.end() ? 0 : it->second);
        break;
    }
    case SND_OP_SETVALUE: {
        uint32_t key = (uint32_t)Pop();
        int32_t value = Pop();
        SndSetValue(key, value);
        break;
    }
    case SND_OP_GETVALUE: Push(SndGetValue((uint32_t)Pop())); break;
    default: m_ended = true; break;
    }
    return true;
}

// Prunes what has ended, executes until a wait or an end, then reports the delay. For a script
// that has already ended the loop is skipped, and the run only polls until its last child or music
// is gone.
uint32_t CSndScriptRun::Run() {
    CSndScriptContext* ctx = m_ctx;
    // Children that ended and music that is gone are let go.
    for (size_t i = 0; i < ctx->m_children.size();) {
        if (SndIsPlaying(ctx->m_children[i])) {
            ++i;
            continue;
        }
        HandleClose(HandleOf(ctx->m_children[i]));
        // The last child fills the gap and i stays put, so the moved one is tested next. The order
        // of children is not kept.
        ctx->m_children[i] = ctx->m_children.back();
        ctx->m_children.pop_back();
    }
    if (ctx->m_music && !SndIsMusicPlaying(ctx->m_music)) {
        HandleClose(HandleOf(ctx->m_music));
        ctx->m_music = nullptr;
    }
    for (uint32_t steps = 0; ctx->m_pc != SND_SCRIPT_ENDED;) {
        uint32_t pc = ctx->m_pc;
        if (pc >= m_code.size()) break;
        uint8_t op = m_code[pc];
        if (op >= SND_NUM_SCRIPT_OPS) break;
        // Operand sizes come from the position of opcodes in the enum: the first two take 1 byte,
        // PUSH takes 4, and JZ to JMP take 2. Moving an enumerator across these limits would
        // misread every script.
        uint32_t operandBytes = op <= SND_OP_STOREVAR ? 1 : op == SND_OP_PUSH ? 4 : (op >= SND_OP_JZ && op <= SND_OP_JMP) ? 2 : 0;
        // Checks the whole instruction before Step reads its operand: a PUSH at offset 10 needs 15
        // bytes of code. The sum is taken in 64 bits so that it cannot wrap.
        if ((uint64_t)pc + 1 + operandBytes > m_code.size()) break;
        uint32_t delay = 0;
        bool goesOn = Step(op, m_code.data() + pc + 1, pc + 1 + operandBytes, &delay);
        // Tested before the delay, so an error or the step limit wins over a WAIT in the same
        // step. The count starts anew with each run, so a loop that waits can go on for ever,
        // while one that never waits is cut off.
        if (m_error || m_ended || ++steps >= SND_SCRIPT_MAX_STEPS) break;
        if (!goesOn) return delay;
    }
    // Reached by every way out except a wait, which makes the end permanent until SndScriptReset.
    ctx->m_pc = SND_SCRIPT_ENDED;
    return ChildrenAlive() ? SND_SCRIPT_POLL_MS : 0;
}

}  // namespace

HSndScriptCode SndScriptCompile(const char16_t* fileName, HRiff riff) {
    CSndScriptCode* code = new CSndScriptCode;
    uint32_t bytes = 0;
    if (const void* data = RiffChunkLock(riff, SND_SCRIPT_CHUNK_CODE, &bytes)) {
        code->m_code.assign((const uint8_t*)data, (const uint8_t*)data + bytes);
        RiffChunkUnlock(riff, SND_SCRIPT_CHUNK_CODE);
    }
    // Even a file without a code chunk gets this byte, so the code is never empty and running off
    // its end meets an END.
    code->m_code.push_back(SND_OP_END);
    if (const void* data = RiffChunkLock(riff, SND_SCRIPT_CHUNK_NAMES, &bytes)) {
        const uint8_t* p = (const uint8_t*)data;
        std::u16string name;
        // Steps by whole UTF-16 units; an odd last byte is ignored.
        for (uint32_t i = 0; i + 2 <= bytes; i += 2) {
            char16_t c = (char16_t)ByteLoadLe16(p + i);
            if (c) {
                name.push_back(c);
                continue;
            }
            // A refused name still takes its place as an empty string, because scripts address
            // names by position: if the second of three is refused, index 2 must still find the
            // third.
            code->m_names.push_back(SndScriptNameAllowed(&name) ? name : std::u16string());
            name.clear();
        }
        // The last name may lack its closing zero.
        if (!name.empty()) code->m_names.push_back(SndScriptNameAllowed(&name) ? name : std::u16string());
        RiffChunkUnlock(riff, SND_SCRIPT_CHUNK_NAMES);
    }
    uint32_t stream = 0;
    // A script named by an archive file id has no folder, so m_folder stays empty and names are
    // used alone.
    if (!ExtractArchiveFileId(fileName, &stream)) {
        std::u16string folder(fileName);
        size_t slash = folder.find_last_of(u"/\\");
        // Keeps the closing slash, so that Resolve can simply append: "fx\door\a.snd" gives
        // "fx/door/".
        folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
        std::replace(folder.begin(), folder.end(), u'\\', u'/');
        code->m_folder = folder;
    }
    return (HSndScriptCode)(void*)HandleCreate(code, "HSndScriptCode", SND_SCRIPT_CODE_KEY, nullptr, nullptr);
}

uint32_t SndScriptCodeBytes(HSndScriptCode code) {
    CSndScriptCode* obj = (CSndScriptCode*)HandleGet(HandleOf(code), SND_SCRIPT_CODE_KEY);
    ASSERT_TEXT(obj, "code");
    return (uint32_t)obj->m_code.size();
}

HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const float position[3], float distance,
                                         uint32_t hostFlags) {
    CSndScriptCode* obj = (CSndScriptCode*)HandleGet(HandleOf(code), SND_SCRIPT_CODE_KEY);
    ASSERT_TEXT(obj, "code");
    CSndScriptContext* context = new CSndScriptContext;
    // The context needs the code for as long as it runs, even if the code's own handle is closed
    // earlier.
    obj->AddRef();
    context->m_code = obj;
    // Other host flags are dropped, so they do not pass to children.
    context->m_initialFlags = (hostFlags & SND_SCRIPT_HOST_FLAGS) | SND_SCRIPT_CHILD_TYPE;
    context->m_info.flags = context->m_initialFlags;
    context->m_info.frequencyRatio = 1.0f;
    context->m_info.distance = distance;
    std::copy(position, position + 3, context->m_info.position);
    return (HSndScriptContext)(void*)HandleCreate(context, "HSndScriptContext", SND_SCRIPT_CONTEXT_KEY, nullptr,
                                                  nullptr);
}

uint32_t SndScriptRun(HSndScriptContext context) {
    CSndScriptContext* ctx = SndContextOf(context);
    // A callback the script fires may stop its host: the context lives until the run ends.
    ctx->AddRef();
    uint32_t delay = CSndScriptRun(ctx).Run();
    ctx->Release();
    return delay;
}

void SndScriptStop(HSndScriptContext context, uint32_t fadeMs) {
    CSndScriptContext* ctx = SndContextOf(context);
    // Set before any child is stopped, so that a run in progress ends instead of starting new
    // sounds.
    ctx->m_pc = SND_SCRIPT_ENDED;
    std::vector<HSound> children;
    // The list is emptied first: stopping or closing a child may lead back to this context, which
    // must not find handles that are being closed.
    children.swap(ctx->m_children);
    for (HSound child : children) {
        SndStop(child, fadeMs);
        HandleClose(HandleOf(child));
    }
    if (ctx->m_music) {
        HMusic music = ctx->m_music;
        ctx->m_music = nullptr;
        HandleClose(HandleOf(music));
    }
}

// Children are closed without a fade. Parameters, the reverb choice and the gathered play settings
// are left as they are.
void SndScriptReset(HSndScriptContext context) {
    CSndScriptContext* ctx = SndContextOf(context);
    std::vector<HSound> children;
    children.swap(ctx->m_children);
    for (HSound child : children) HandleClose(HandleOf(child));
    if (ctx->m_music) {
        HMusic music = ctx->m_music;
        ctx->m_music = nullptr;
        HandleClose(HandleOf(music));
    }
    ctx->m_pc = 0;
    ctx->m_count = 0;
    std::fill(std::begin(ctx->m_stack), std::end(ctx->m_stack), 0);
    std::fill(std::begin(ctx->m_vars), std::end(ctx->m_vars), 0);
}

void SndScriptSetPosition(HSndScriptContext context, const float position[3]) {
    CSndScriptContext* ctx = SndContextOf(context);
    // Kept for children yet to be played as well as passed to the present ones; the music is not
    // moved.
    std::copy(position, position + 3, ctx->m_info.position);
    for (HSound child : ctx->m_children) SndSetPosition(child, position);
}

// Reaches only what is playing now: the volume is not stored, so children started later do not get
// it.
void SndScriptSetVolume(HSndScriptContext context, float volume) {
    CSndScriptContext* ctx = SndContextOf(context);
    for (HSound child : ctx->m_children) SndSetVolume(child, volume);
    if (ctx->m_music) SndSetMusicVolume(ctx->m_music, volume);
}

float SndScriptGetLevel(HSndScriptContext context) {
    CSndScriptContext* ctx = SndContextOf(context);
    for (HSound child : ctx->m_children)
        if (float level = SndGetLevel(child); level != 0.0f) return level;
    return 0.0f;
}

int SndScriptTakeReverbChosen(HSndScriptContext context) {
    CSndScriptContext* ctx = SndContextOf(context);
    int chosen = ctx->m_reverbChosen;
    ctx->m_reverbChosen = 0;
    return chosen;
}

int32_t SndScriptGetReverbPreset(HSndScriptContext context) { return SndContextOf(context)->m_reverbPreset; }

void SndScriptSetContextParam(HSndScriptContext context, uint32_t key, int32_t value) {
    SndContextOf(context)->m_params[key] = value;
}

int32_t SndScriptGetContextParam(HSndScriptContext context, uint32_t key) {
    CSndScriptContext* ctx = SndContextOf(context);
    auto it = ctx->m_params.find(key);
    return it == ctx->m_params.end() ? 0 : it->second;
}

// True as soon as the code is done, even while children still play and the host is kept for them.
bool SndScriptHasEnded(HSndScriptContext context) { return SndContextOf(context)->m_pc == SND_SCRIPT_ENDED; }

void SndScriptSeedRandom(uint32_t seed) { s_random.Seed(seed); }
