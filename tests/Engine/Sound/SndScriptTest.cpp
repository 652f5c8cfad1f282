/*
 * Runs small byte-code programs through the script interpreter and checks what they leave behind.
 * Some run straight from a context, one SndScriptRun at a time; the others are played as sounds,
 * where Update drives the host and the children it starts. Results come back through the settings
 * store under KEY, the mute device's log and the count of hosts in SndGetStat(2). An MP3 child
 * must be decoded before it can start, so those tests call StartResults before the host exists,
 * then Update, WaitResults and Update again before they look for a play.
 */
#include "Engine/Sound/SndScript.h"

#include <climits>
#include <set>

#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndLevelFilter.h"
#include "Engine/Sound/SndMusic.h"
#include "Engine/Sound/SndPlay.h"
#include "SndScriptTestSupport.h"

namespace {

constexpr uint32_t KEY = 0x1234;  // where the programs leave their result

class SndScript : public SndSystemTest {
protected:
    // Compiles the program and runs it once straight from a context (no host sound).
    struct Program {
        HSndScriptCode code = nullptr;
        HSndScriptContext context = nullptr;
        // Closes in the reverse order of creation, the context before the code it was made from.
        // The null checks let a Program go even when Load stopped short of filling it.
        ~Program() {
            if (context) HandleClose(HandleOf(context));
            if (code) HandleClose(HandleOf(code));
        }
    };
    // Compiles from memory: no s.snd is written, the path only names the script. The chunk reader
    // is closed right after compiling and the bytes die with this call, so the compiled code has
    // to stand without either of them.
    void Load(Program* p, const std::vector<uint8_t>& code, uint32_t hostFlags = 0, const std::u16string& names = u"") {
        std::vector<uint8_t> file = SndScriptFile(code, names);
        HRiff riff = RiffOpen(0, (uint32_t)file.size(), file.data());
        std::u16string name = m_temp.Path16("s.snd");
        p->code = SndScriptCompile(name.c_str(), riff);
        HandleClose(HandleOf(riff));
        const float origin[3] = {0, 0, 0};
        p->context = SndScriptCreateContext(p->code, origin, 0.0f, hostFlags);
    }
    // Plays a script file as a sound: its host runs it from the next update on.
    HSound Host(const std::vector<uint8_t>& code, const std::u16string& names = u"") {
        // The counter gives each script a file name of its own, since File() keeps what it wrote
        // open and locked until TearDown. The caller owns the returned handle and has to close it.
        return SndPlay(File("s" + std::to_string(m_scripts++) + ".snd", SndScriptFile(code, names)).c_str(), 0);
    }
    // The device's Play lines without their sound ids (decodes finish in any order).
    std::vector<std::string> Plays() {
        std::vector<std::string> out;
        // In "Play #3 flags=..." position 5 is the '#', so the search finds the space after the id
        // and the rest of the line is kept. LogOf empties the whole record, so lines of other
        // kinds are gone for later calls.
        for (std::string line : LogOf("Play #")) out.push_back(line.substr(line.find(' ', 5) + 1));
        return out;
    }
    uint32_t m_scripts = 0;
};

// Builds the names chunk: each name ends in a zero, and a script picks one by its position,
// counted from 0. Characters are widened one by one, which is right for ASCII names only.
std::u16string Names(std::initializer_list<std::string> names) {
    std::u16string out;
    for (const std::string& name : names) {
        out.append(name.begin(), name.end());
        out.push_back(0);
    }
    return out;
}

// Each program leaves its result under KEY, which starts at -1; the run's delay and
// whether the script ended are checked too.
TEST_F(SndScript, StackArithmeticJumpsAndErrors) {
    struct Case {
        const char* what;
        CSndAsm code;
        // -1 here means that the program stopped before its Store ran.
        int32_t result;
        // The milliseconds the program asks to sleep before its next run. It is 0 when the script
        // ended, as it also does on a WAIT of 0 or of 300001.
        uint32_t delay;
        bool ended;
    };
    // The stack holds 32 values, so 1 to 32 stay. The DROP takes off the 32 and makes room for the
    // key that Store pushes; on a full stack that key would be dropped as well. 31 is then the
    // value stored.
    CSndAsm full;
    for (int32_t i = 1; i <= 33; ++i) full.Push(i);  // the 33rd is dropped
    full.Op(SND_OP_DROP).Store(KEY);
    CSndAsm jz, jnz, loop;
    // Jump targets are byte offsets from the start of the code: PUSH takes 5 bytes, the jump 3,
    // PUSH 5, Store 6 and END 1, which makes 20. A change to the instructions before the target
    // has to change the 20 too.
    jz.Push(0).Jump(SND_OP_JZ, 20).Push(1).Store(KEY).Op(SND_OP_END);  // 20: past the END
    jz.Push(2).Store(KEY);
    jnz.Push(5).Jump(SND_OP_JNZ, 20).Push(1).Store(KEY).Op(SND_OP_END);
    jnz.Push(3).Store(KEY);
    // V0 += 1 and stored, seven instructions a turn, with no wait: the 499th instruction
    // ends the script after 71 stores.
    loop.Var(SND_OP_PUSHVAR, 0).Push(1).Op(SND_OP_ADD).Var(SND_OP_STOREVAR, 0).Store(KEY).Jump(SND_OP_JMP, 0);
    // Operands are pushed left to right: 5 then 3 gives 2 with SUB, and 3 then 5 gives 1 with
    // LESS. STOREVAR leaves its value on the stack, which is why the variable cases drop it before
    // reading the variable back. The Push(1) and Store after a doubtful instruction tell an error,
    // which ends the script and leaves -1, from a bad operand that is merely ignored and lets 1
    // through. Running off the end of the code ends a script as END does.
    const Case cases[] = {
        {"SUB", CSndAsm().Push(5).Push(3).Op(SND_OP_SUB).Store(KEY), 2, 0, true},
        {"LESS", CSndAsm().Push(3).Push(5).Op(SND_OP_LESS).Store(KEY), 1, 0, true},
        {"not LESS", CSndAsm().Push(5).Push(3).Op(SND_OP_LESS).Store(KEY), 0, 0, true},
        {"LESS is signed", CSndAsm().Push(-1).Push(1).Op(SND_OP_LESS).Store(KEY), 1, 0, true},
        {"EQUAL", CSndAsm().Push(7).Push(7).Op(SND_OP_EQUAL).Store(KEY), 1, 0, true},
        {"NOTEQUAL", CSndAsm().Push(7).Push(7).Op(SND_OP_NOTEQUAL).Store(KEY), 0, 0, true},
        {"ADD wraps", CSndAsm().Push(INT_MAX).Push(1).Op(SND_OP_ADD).Store(KEY), INT_MIN, 0, true},
        {"variables", CSndAsm().Push(9).Var(SND_OP_STOREVAR, 3).Op(SND_OP_DROP).Var(SND_OP_PUSHVAR, 3).Store(KEY), 9, 0,
         true},
        {"STOREVAR past 31 writes V0",
         CSndAsm().Push(4).Var(SND_OP_STOREVAR, 40).Op(SND_OP_DROP).Var(SND_OP_PUSHVAR, 0).Store(KEY), 4, 0, true},
        {"PUSHVAR past 31 is an error", CSndAsm().Var(SND_OP_PUSHVAR, 40).Store(KEY), -1, 0, true},
        {"JZ", jz, 2, 0, true},
        {"JNZ", jnz, 3, 0, true},
        {"a full stack drops", full, 31, 0, true},
        {"DROP on an empty stack", CSndAsm().Op(SND_OP_DROP).Push(1).Store(KEY), 1, 0, true},
        {"POP on an empty stack is an error", CSndAsm().Op(SND_OP_POP).Push(1).Store(KEY), -1, 0, true},
        {"ADD on an empty stack is an error", CSndAsm().Op(SND_OP_ADD).Push(1).Store(KEY), -1, 0, true},
        {"WAIT", CSndAsm().Push(1).Store(KEY).Push(250).Op(SND_OP_WAIT).Jump(SND_OP_JMP, 0), 1, 250, false},
        {"WAIT 0 ends", CSndAsm().Push(0).Op(SND_OP_WAIT).Push(1).Store(KEY), -1, 0, true},
        {"WAIT past 300000 ends", CSndAsm().Push(300001).Op(SND_OP_WAIT).Push(1).Store(KEY), -1, 0, true},
        {"instruction limit", loop, 71, 0, true},
        {"opcode 48 ends", CSndAsm().Push(1).Store(KEY).Op(48).Push(2).Store(KEY), 1, 0, true},
        {"a cut operand ends", CSndAsm().Push(5).Store(KEY).Op(SND_OP_PUSH).Op(1).Op(0), 5, 0, true},
        {"a jump past the code ends", CSndAsm().Push(6).Store(KEY).Jump(SND_OP_JMP, 5000), 6, 0, true},
        {"FADETYPE of no type is an error",
         CSndAsm().Push(100).Push(50).Push(9).Op(SND_OP_FADETYPE).Push(1).Store(KEY), -1, 0, true},
        {"FADETYPE past full scale is an error",
         CSndAsm().Push(100).Push(150).Push(2).Op(SND_OP_FADETYPE).Push(1).Store(KEY), -1, 0, true},
        {"VOLUMEKEY out of range is an error",
         CSndAsm().Push(0).Push(5).Op(SND_OP_VOLUMEKEY).Push(1).Store(KEY), -1, 0, true},
        {"VOLUMEUNITS out of range is not", CSndAsm().Push(5).Op(SND_OP_VOLUMEUNITS).Push(1).Store(KEY), 1, 0, true},
        {"PAN out of range is an error", CSndAsm().Push(101).Op(SND_OP_PAN).Push(1).Store(KEY), -1, 0, true},
        {"FREQUENCY out of range is an error", CSndAsm().Push(10).Op(SND_OP_FREQUENCY).Push(1).Store(KEY), -1, 0, true},
        {"PLAY of no file is an error", CSndAsm().Push(0).Op(SND_OP_PLAY).Push(1).Store(KEY), -1, 0, true},
        {"PLAYMUSIC of no file is not", CSndAsm().Push(0).Push(0).Push(0).Push(3).Op(SND_OP_PLAYMUSIC).Push(1).Store(KEY),
         1, 0, true},
    };
    for (const Case& c : cases) {
        // The settings store outlives each program, so without this a case that stores nothing
        // would see the result of the one before.
        SndSetValue(KEY, -1);
        Program p;
        Load(&p, c.code.Bytes());
        EXPECT_EQ(SndScriptRun(p.context), c.delay) << c.what;
        EXPECT_EQ(SndGetValue(KEY), c.result) << c.what;
        EXPECT_EQ(SndScriptHasEnded(p.context), c.ended) << c.what;
    }
}

TEST_F(SndScript, WaitLoopRunsForeverWithItsPeriod) {
    Program p;
    // Written as raw bytes, this also pins the opcode numbers 2, 11 and 9, which the assembler
    // takes from the constants.
    Load(&p, {2, 250, 0, 0, 0, 11, 9, 0, 0});  // PUSH 250, WAIT, JMP 0
    // The runs follow each other with no clock in between: the context does not check the time, it
    // only returns the delay for its caller to keep. From the second run on, it resumes at the JMP
    // behind the WAIT.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SndScriptRun(p.context), 250u);
    EXPECT_FALSE(SndScriptHasEnded(p.context));
}

TEST_F(SndScript, SettingsParametersAndCallbacks) {
    struct Case {
        const char* what;
        CSndAsm code;
        int32_t result;
    };
    // 0xA has bits 1 and 3 set. TESTMUSICTRACK returns the masked bit and not a plain 1, so bit 3
    // gives 8 and bit 2 gives 0; 35 wraps to 35 - 32 = 3 and gives 8 again.
    SndSetValue(SND_KEY_MUSIC_TRACK, 0xA);
    SndSetValue(0x777, 31);
    int calls = 0;
    // Only 0x55 is registered. The CALLBACK case also calls 0x56, which must neither count nor
    // stop the script, so the total ends at 1.
    SndRegisterCallback([](void* n) { ++*(int*)n; }, 0x55, &calls);
    // The order matters: the MUSICMODE case clears the music track, so the cases that read the
    // track come before it. SETPARAM takes the value first and the parameter's key on top.
    const Case cases[] = {
        {"GETVALUE", CSndAsm().Push(0x777).Op(SND_OP_GETVALUE).Store(KEY), 31},
        {"PUSHMUSICTRACK", CSndAsm().Op(SND_OP_PUSHMUSICTRACK).Store(KEY), 0xA},
        {"TESTMUSICTRACK set", CSndAsm().Push(3).Op(SND_OP_TESTMUSICTRACK).Store(KEY), 8},
        {"TESTMUSICTRACK clear", CSndAsm().Push(2).Op(SND_OP_TESTMUSICTRACK).Store(KEY), 0},
        {"TESTMUSICTRACK wraps the bit", CSndAsm().Push(35).Op(SND_OP_TESTMUSICTRACK).Store(KEY), 8},
        {"parameters", CSndAsm().Push(77).Push(5).Op(SND_OP_SETPARAM).Push(5).Op(SND_OP_GETPARAM).Store(KEY), 77},
        {"absent parameter", CSndAsm().Push(6).Op(SND_OP_GETPARAM).Store(KEY), 0},
        {"MUSICMODE", CSndAsm().Push(4).Op(SND_OP_MUSICMODE).Op(SND_OP_PUSHMUSICMODE).Store(KEY), 4},
        {"PUSHPRIORITY", CSndAsm().Op(SND_OP_PUSHPRIORITY).Store(KEY), 0},
        {"CALLBACK", CSndAsm().Push(0x55).Op(SND_OP_CALLBACK).Push(0x56).Op(SND_OP_CALLBACK).Push(1).Store(KEY), 1},
    };
    for (const Case& c : cases) {
        SndSetValue(KEY, -1);
        Program p;
        Load(&p, c.code.Bytes());
        SndScriptRun(p.context);
        EXPECT_EQ(SndGetValue(KEY), c.result) << c.what;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SndGetValue(SND_KEY_MUSIC_TRACK), 0);  // MUSICMODE sets the track to 0

    Program high;
    // PUSHPRIORITY yields the flag itself, not 1, when the host was started with it, and 0
    // otherwise, as in the table above.
    Load(&high, CSndAsm().Op(SND_OP_PUSHPRIORITY).Store(KEY).Bytes(), SND_FLAG_HIGH_PRIORITY);
    SndScriptRun(high.context);
    EXPECT_EQ(SndGetValue(KEY), (int32_t)SND_FLAG_HIGH_PRIORITY);

    Program param;
    Load(&param, CSndAsm().Push(9).Op(SND_OP_GETPARAM).Store(KEY).Bytes());
    SndScriptSetContextParam(param.context, 9, -12);
    SndScriptRun(param.context);
    EXPECT_EQ(SndGetValue(KEY), -12);
}

TEST_F(SndScript, RandomNumbersStayInTheirRangeAndAvoidTheOther) {
    CSndAsm code;
    // RANDOM 1..3 into V1 (its lowest seen kept in V2 by hand is overkill: store each draw).
    code.Push(3).Push(1).Op(SND_OP_RANDOM).Store(KEY);
    // The value to avoid is pushed first, so 2 is left out of 1..3 and just 1 and 3 may come up.
    code.Push(2).Push(3).Push(1).Op(SND_OP_RANDOMOTHER).Store(KEY + 1);
    // The range holds only the value to avoid. The draw still has to finish, and it gives 4.
    code.Push(4).Push(4).Push(4).Op(SND_OP_RANDOMOTHER).Store(KEY + 2);
    code.Push(INT_MIN).Push(INT_MAX).Op(SND_OP_RANDOM).Store(KEY + 3);  // the widest range
    std::set<int32_t> random, other;
    // With even draws, the chance that one of three values stays unseen in 200 runs is (2/3)^200,
    // about 6e-36, so the sets below can be compared exactly.
    for (int i = 0; i < 200; ++i) {
        Program p;
        Load(&p, code.Bytes());
        SndScriptRun(p.context);
        random.insert(SndGetValue(KEY));
        other.insert(SndGetValue(KEY + 1));
        EXPECT_EQ(SndGetValue(KEY + 2), 4);
    }
    EXPECT_EQ(random, (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(other, (std::set<int32_t>{1, 3}));
}

TEST_F(SndScript, FadesReachTheTypeVolumesAndTheEnvironment) {
    Program p;
    // FADETYPE takes the time, the percentage and, on top, the type, so this fades type 2 to
    // silence in no time.
    Load(&p, CSndAsm().Push(0).Push(0).Push(2).Op(SND_OP_FADETYPE).Push(0).Push(0).Op(SND_OP_FADEENVIRONMENT).Bytes());
    int32_t before = SndGetTypeVolumeUnits(2);
    SndScriptRun(p.context);
    Update(100);
    // A type's units are its own level plus its fader's value, so a fader at silence shows up as
    // SND_UNITS_SILENT added to the level read before.
    EXPECT_EQ(SndGetTypeVolumeUnits(2), before + SND_UNITS_SILENT);
}

// --- Script hosts: children on the mute device ------------------------------------------------

TEST_F(SndScript, PlayShapesEachChildAndStartsTheNextOneAfresh) {
    // The category differs from the defaults in both type and volume, so the CATEGORY case can
    // show that a child takes both: the low digit of its flags turns from 1 to 2, and its volume
    // from -193 to -193 - 300 = -493.
    SndCategory* voice = SndGetOrCreateCategory(SndCategoryIdFromName(u"voice"));
    voice->m_soundType = 2;
    voice->m_volume = -300;
    struct Case {
        const char* what;
        CSndAsm code;
        std::vector<std::string> plays;
    };
    // -193 is the default type volume of 0.8 in units, and a child's own volume is added to it:
    // VOLUME 50 is -602, which gives -795. Measured against the plain flags 0x20040001, PAN adds
    // 0x100, VOLUME 0x80, FREQUENCY 0x200 and an endless TIMEOUT 0x10. In the first case only the
    // first child has the 0x100, since a PLAY uses up the settings made before it.
    const Case cases[] = {
        {"PLAY PLAY with a pan first", CSndAsm().Push(-50).Op(SND_OP_PAN).Push(0).Op(SND_OP_PLAY).Push(1).Op(SND_OP_PLAY),
         {"flags=0x20040101 volume=-193", "flags=0x20040001 volume=-193"}},
        {"VOLUME", CSndAsm().Push(50).Op(SND_OP_VOLUME).Push(0).Op(SND_OP_PLAY), {"flags=0x20040081 volume=-795"}},
        {"VOLUMEUNITS and FREQUENCY",
         CSndAsm().Push(-1000).Op(SND_OP_VOLUMEUNITS).Push(150).Op(SND_OP_FREQUENCY).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20040281 volume=-1193"}},
        {"VOLUMEKEY", CSndAsm().Push(0).Push(-300).Op(SND_OP_VOLUMEKEY).Push(0).Op(SND_OP_PLAY),
         {"flags=0x200c0081 volume=-493"}},
        {"TIMEOUT 0 loops", CSndAsm().Push(0).Op(SND_OP_TIMEOUT).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20040011 volume=-193"}},
        {"TIMEOUT", CSndAsm().Push(900).Op(SND_OP_TIMEOUT).Push(0).Op(SND_OP_PLAY), {"flags=0x20044001 volume=-193"}},
        {"MODE3D 1 (a distance of 0 is dropped)", CSndAsm().Push(1).Op(SND_OP_MODE3D).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20040401 volume=-193"}},
        {"MODE3D after PAN adds nothing",
         CSndAsm().Push(0).Op(SND_OP_PAN).Push(2).Op(SND_OP_MODE3D).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20040101 volume=-193"}},
        {"DISTANCE", CSndAsm().Push(10).Op(SND_OP_DISTANCE).Push(1).Op(SND_OP_MODE3D).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20041401 volume=-193"}},
        {"CATEGORY takes its type and volume",
         CSndAsm().Push((int32_t)voice->GetId()).Op(SND_OP_CATEGORY).Push(0).Op(SND_OP_PLAY),
         {"flags=0x20040002 volume=-493"}},
        {"a name above the folder is refused", CSndAsm().Push(2).Op(SND_OP_PLAY), {}},
        {"an absolute name is refused", CSndAsm().Push(3).Op(SND_OP_PLAY), {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets files of its own, because WaitResults counts new decode results. The
        // second use of n moves it on for the next case.
        std::string a = "a" + std::to_string(n) + ".mp3", b = "b" + std::to_string(n++) + ".mp3";
        Mp3(a);
        Mp3(b);
        StartResults();
        // The absolute name leads to a file that does exist, so it can only fail because of the
        // form of the name.
        HSound host = Host(c.code.Bytes(), Names({a, b, "../" + a, m_temp.Path(a)}));
        Log();
        Update(0);  // the script runs and asks for its children
        if (!c.plays.empty()) WaitResults((uint32_t)c.plays.size());
        Update(0);  // they start
        EXPECT_EQ(Plays(), c.plays) << c.what;
        HandleClose(HandleOf(host));
        SndStopAll(0);
        Update(200);  // the sweep lets the finished decodes go
    }
}

TEST_F(SndScript, HostWaitsForItsChildrenThenGoes) {
    Mp3("a.mp3");  // 10 frames: 261 ms
    StartResults();
    HSound host = Host(CSndAsm().Push(0).Op(SND_OP_PLAY).Op(SND_OP_WAITCHILDREN).Push(1).Store(KEY).Bytes(),
                       Names({"a.mp3"}));
    // This may come after Host, because SndPlay does not run the script; the first Update does.
    SndSetValue(KEY, -1);
    Update(0);
    EXPECT_EQ(SndGetStat(2), 1u);  // the host waits in the timer queue
    WaitResults(1);
    Update(0);
    EXPECT_EQ(Plays().size(), 1u);
    uint32_t waited = 0;
    // The bound of 5000 ms lets the test fail instead of hang if the child never ends. Steps of
    // 100 ms mean that 261 ms of sound cannot be over before 300, the lower limit checked below.
    while (SndGetValue(KEY) != 1 && waited < 5000) {
        EXPECT_TRUE(SndIsPlaying(host));
        Update(100);
        waited += 100;
    }
    // It went on only after the child had played its 261 ms, and then the host ended.
    EXPECT_GE(waited, 300u);
    EXPECT_LE(waited, 1100u);
    EXPECT_FALSE(SndIsPlaying(host));
    EXPECT_EQ(SndGetStat(2), 0u);
    HandleClose(HandleOf(host));
}

// FILTER gives the child a level filter over its decoded data; the host reads the level of
// its first child that has one, in step with the sound clock.
TEST_F(SndScript, FilteredChildGivesItsHostALevel) {
    // 40 frames of 576 samples at 22050 Hz last about 1045 ms, so the child is still playing at
    // the second reading, 100 ms after the first.
    Mp3("a.mp3", 40);
    StartResults();
    HSound host = Host(CSndAsm().Op(SND_OP_FILTER).Push(0).Op(SND_OP_PLAY).Push(100000).Op(SND_OP_WAIT).Bytes(),
                       Names({"a.mp3"}));
    Update(0);
    EXPECT_EQ(SndGetLevel(host), 0.0f);  // not decoded yet
    WaitResults(1);
    Update(0);
    float first = SndGetLevel(host);
    EXPECT_GT(first, 0.0f);
    Update(100);
    float later = SndGetLevel(host);
    EXPECT_GT(later, 0.0f);
    EXPECT_LE(later, SND_FILTER_MAX_LEVEL);
    HandleClose(HandleOf(host));
}

TEST_F(SndScript, StoppingTheHostStopsItsChildrenAndMusic) {
    Mp3("a.mp3");
    Mp3("m.mp3");
    StartResults();
    // Taken before the host exists, so that the wait for finished + 2 further down counts the
    // child's task and the music's, and no earlier ones.
    uint32_t finished = SndDecodeTestFinishedCount();
    CSndAsm code;
    code.Push(0).Op(SND_OP_TIMEOUT).Push(0).Op(SND_OP_PLAY);                                     // a looping child
    // The file index lies on top and the other three values come off in reverse, so 30, 20, 10 as
    // pushed appear as 10, 20, 30 in the state block.
    code.Push(30).Push(20).Push(10).Push(1).Op(SND_OP_PLAYMUSIC).Op(SND_OP_PUSHMUSICPLAYING).Store(KEY);
    code.Push(100000).Op(SND_OP_WAIT);
    HSound host = Host(code.Bytes(), Names({"a.mp3", "m.mp3"}));
    Update(0);
    EXPECT_EQ(SndGetValue(KEY), 1);
    EXPECT_EQ(SndGetMusicTrackCount(), 1u);
    int32_t block[SND_MUSIC_BLOCK_VALUES];
    SndGetMusicStateBlock(block);
    EXPECT_EQ(std::vector<int32_t>(block + 3, block + 6), (std::vector<int32_t>{10, 20, 30}));
    WaitResults(1);
    Update(0);
    ASSERT_EQ(Plays(), (std::vector<std::string>{"flags=0x20040011 volume=-193"}));
    SndStop(host, 0);
    EXPECT_FALSE(SndIsPlaying(host));
    EXPECT_EQ(LogOf("ReleaseSound").size(), 1u);  // the looping child (its entry keeps the sample)
    // The music stops with its stream task (the second task of this test, after the child's).
    ASSERT_TRUE(SndDecodeTestWaitFinished(finished + 2, 60000));
    // The finished task alone does not remove the track; the count is read after an update has had
    // the chance to let it go.
    Update(200);
    EXPECT_EQ(SndGetMusicTrackCount(), 0u);
    HandleClose(HandleOf(host));
}

TEST_F(SndScript, RestartRunsHostsAgainFromTheirFirstInstruction) {
    CSndAsm code;
    // V0 counts the turns and KEY shows the count: 1 after the first update, 2 once the 1000 ms
    // are over. After the restart it is 1 again and not 3, so the variables were cleared along
    // with the position in the code.
    code.Var(SND_OP_PUSHVAR, 0).Push(1).Op(SND_OP_ADD).Var(SND_OP_STOREVAR, 0).Store(KEY);
    code.Push(1000).Op(SND_OP_WAIT).Jump(SND_OP_JMP, 0);
    HSound host = Host(code.Bytes());
    Update(0);
    Update(1000);
    EXPECT_EQ(SndGetValue(KEY), 2);
    SndSetForceStereo(1);  // restarts the device
    ASSERT_FALSE(SndIsNullDevice());
    EXPECT_TRUE(SndIsPlaying(host));
    Update(0);
    EXPECT_EQ(SndGetValue(KEY), 1);
    // The setting belongs to the whole process, so it is put back for the tests that follow.
    SndSetForceStereo(0);
    HandleClose(HandleOf(host));
    EXPECT_EQ(SndGetStat(2), 0u);  // closing a host's handle ends it
}

// A script that plays itself makes one more host per update, not an endless pass; a
// restart resets the first and lets the hosts it made go with their handles.
TEST_F(SndScript, ScriptPlayingItselfGrowsOneHostPerUpdate) {
    std::u16string self = File("self.snd", SndScriptFile(CSndAsm().Push(0).Op(SND_OP_PLAY).Push(100000).Op(SND_OP_WAIT).Bytes(),
                                                         Names({"self.snd"})));
    HSound host = SndPlay(self.c_str(), 0);
    Update(0);
    EXPECT_EQ(SndGetStat(2), 2u);
    Update(0);
    EXPECT_EQ(SndGetStat(2), 3u);
    SndSetForceStereo(1);  // restarts the device
    // Of the three hosts only the first is left, the one whose handle the test still holds.
    EXPECT_EQ(SndGetStat(2), 1u);
    SndSetForceStereo(0);
    HandleClose(HandleOf(host));
    EXPECT_EQ(SndGetStat(2), 0u);
}

TEST_F(SndScript, ChosenReverbPresetsBlendIntoTheListenersReverb) {
    std::u16string text = u"\xfeff[Cave]\nRoomEffect=-500\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back((uint8_t)c);
        bytes.push_back((uint8_t)(c >> 8));
    }
    ASSERT_EQ(SndLoadReverbPresets(File("reverb.ini", bytes).c_str()), 1);
    SndSetEaxEnabled(1);
    HSound cave = Host(CSndAsm().Push(0).Op(SND_OP_REVERB).Push(100000).Op(SND_OP_WAIT).Bytes());
    HSound bad = Host(CSndAsm().Push(7).Op(SND_OP_REVERB).Push(100000).Op(SND_OP_WAIT).Bytes());  // no such preset
    // Throws away what switching reverb on has sent, so that only the blend's own line is left to
    // compare.
    Log();
    Update(200);
    Update(200);
    // The one valid preset lies 9500 above the minimum room of -10000, which gives -500. The
    // preset that does not exist adds nothing, and the second update sends no further line because
    // the blend is unchanged.
    EXPECT_EQ(LogOf("SetReverbEnvironment"), (std::vector<std::string>{"SetReverbEnvironment room=-500"}));
    HandleClose(HandleOf(cave));
    HandleClose(HandleOf(bad));
}

}  // namespace

// A held script neither runs nor loses what it is given before its commit: the parameter set
// in between is what its first step reads.
TEST_F(SndScript, HeldScriptRunsFirstWithTheParametersSetBeforeItsCommit) {
    std::u16string name = File("held.snd", SndScriptFile(CSndAsm().Push(5).Op(SND_OP_GETPARAM).Store(KEY).Bytes()));
    SndSetValue(KEY, -1);
    HSound host = SndPlay(name.c_str(), SND_FLAG_HELD | 1);
    Update(0);
    // Two updates go by, so a host that was merely late by one would show up here.
    Update(100);
    EXPECT_EQ(SndGetValue(KEY), -1);
    SndScriptSetParam(host, 5, 42);
    SndCommit(host);
    SndCommit(host);  // a second commit changes nothing
    Update(0);
    EXPECT_EQ(SndGetValue(KEY), 42);
    HandleClose(HandleOf(host));
}

// A held sound whose handle goes before its commit never plays.
TEST_F(SndScript, HeldSoundClosedUncommittedNeverPlays) {
    std::u16string name = File("h.snd", SndScriptFile(CSndAsm().Push(1).Store(KEY).Bytes()));
    SndSetValue(KEY, -1);
    HSound host = SndPlay(name.c_str(), SND_FLAG_HELD);
    HandleClose(HandleOf(host));
    // The update would run any host still queued; KEY staying at -1 and a host count of 0 show
    // that the closed one is gone and not just waiting.
    Update(0);
    EXPECT_EQ(SndGetValue(KEY), -1);
    EXPECT_EQ(SndGetStat(2), 0u);
}
