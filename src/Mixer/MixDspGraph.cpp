// The shape of the DSP graph: connecting, disconnecting and inserting units, tree levels and
// their buffers, and the queue of requests the mixer carries out before each pull.
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// Connection lock, then mix lock; released in reverse.
class GraphLock {
public:
    // A null system or `take` false makes the guard do nothing, for callers that already hold the
    // locks. FlushRequests takes the two in the same order when it takes both, so that two threads
    // cannot each hold the lock the other waits for.
    GraphLock(SystemI* system, bool take) : m_system(take ? system : nullptr) {
        if (!m_system) return;
        OsCritEnter(m_system->m_connectionLock);
        OsCritEnter(m_system->m_mixLock);
    }
    ~GraphLock() {
        if (!m_system) return;
        OsCritLeave(m_system->m_mixLock);
        OsCritLeave(m_system->m_connectionLock);
    }

private:
    SystemI* m_system;
};

// A connection carries two link nodes, one for the receiving unit's input list and one for the
// feeding unit's output list. Either one leads back to the same connection.
DSPConnectionI* ConnectionOf(MixLink* link) { return link->Owner<DSPConnectionI>(); }

// Longest chain of inputs below a unit: 0 for a unit without inputs.
int32_t DspDepthBelow(const DSPI* unit, int32_t limit) {
    // The limit ends the recursion if the units form a loop. A chain of three units, C into B into
    // A, gives 2 for A.
    if (limit <= 0) return 0;
    int32_t deepest = 0;
    for (MixLink* l = unit->m_inputs.m_next; l != &unit->m_inputs; l = l->m_next) {
        const DSPI* u = ConnectionOf(l)->m_input;
        if (!u) continue;
        int32_t d = 1 + DspDepthBelow(u, limit - 1);
        if (d > deepest) deepest = d;
    }
    return deepest;
}
}  // namespace

static MIX_RESULT DspWalk(MixLink* head, int32_t count, int32_t index, bool inputs, DSPI** unit,
                          DSPConnectionI** connection) {
    // `index` is checked against the unit's own count and the walk also stops at the list head, so
    // a count that disagrees with the list gives MIX_ERR_INTERNAL instead of treating the head as
    // a connection.
    if (index < 0 || index >= count) return MIX_ERR_BAD_PARAM;
    if (head->IsEmpty()) return MIX_ERR_INTERNAL;
    MixLink* l = head->m_next;
    for (int32_t i = 0; i < index && l != head; ++i) l = l->m_next;
    if (l == head) return MIX_ERR_INTERNAL;
    DSPConnectionI* c = ConnectionOf(l);
    if (unit) *unit = inputs ? c->m_input : c->m_output;
    if (connection) *connection = c;
    return MIX_OK;
}

MIX_RESULT DSPI::InputAt(int32_t index, DSPI** unit, DSPConnectionI** connection, bool lock) {
    // Flushing first lets the caller see edits that were queued but not yet carried out. With
    // `lock` false nothing is flushed and the caller must already hold the locks, as InsertNow
    // does.
    if (lock && m_system) m_system->FlushRequests(true);
    GraphLock guard(m_system, lock && m_system);
    return DspWalk(&m_inputs, m_inputCount, index, true, unit, connection);
}

MIX_RESULT DSPI::OutputAt(int32_t index, DSPI** unit, DSPConnectionI** connection, bool lock) {
    if (lock && m_system) m_system->FlushRequests(true);
    GraphLock guard(m_system, lock && m_system);
    return DspWalk(&m_outputs, m_outputCount, index, false, unit, connection);
}

MIX_RESULT DSPI::InputCount(int32_t* count, bool lock) {
    if (!count) return MIX_ERR_BAD_PARAM;
    if (lock && m_system) m_system->FlushRequests(true);
    *count = m_inputCount;
    return MIX_OK;
}

MIX_RESULT DSPI::OutputCount(int32_t* count, bool lock) {
    if (!count) return MIX_ERR_BAD_PARAM;
    if (lock && m_system) m_system->FlushRequests(true);
    *count = m_outputCount;
    return MIX_OK;
}

// A unit counts as upstream of itself, so the loop test in ConnectNow also refuses to connect a
// unit to itself. The recursion has no depth limit and relies on the graph having no loops.
bool DSPI::IsUpstream(const DSPI* unit) const {
    if (this == unit) return true;
    for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
        const DSPI* u = ConnectionOf(l)->m_input;
        if (u && u->IsUpstream(unit)) return true;
    }
    return false;
}

static float* DspLevelBuffer(SystemI* system, int32_t level) {
    return level >= 0 && level < DSP_MAX_LEVELS ? system->m_levelBuffer[level] : nullptr;
}

// Sets the level of this unit and, by recursion, of everything that feeds it, each one deeper than
// its output. Units on one level share one buffer from the system, except those working in a
// buffer of their own.
MIX_RESULT DSPI::SetTreeLevel(int32_t level) {
    // With several outputs the deepest one decides: a unit at level 3 through one output stays
    // there when another output asks for level 2.
    if (m_outputCount > 1 && level < m_level) return MIX_OK;  // stays below its deepest output
    m_level = level;
    SystemI* sys = m_system;
    bool ownsWorking = m_ownBuffer && m_buffer == OwnBufferAligned();
    // A unit at level n creates the buffer of level n-1, the one its output works in. A level
    // therefore gets its buffer only once something feeds into it, and later units on that level
    // find it already there.
    if (!ownsWorking && level > 0 && level - 1 < DSP_MAX_LEVELS && !sys->m_levelBufferMem[level - 1]) {
        int32_t channels = sys->m_speakerChannels > sys->m_largestInputChannels ? sys->m_speakerChannels
                                                                               : sys->m_largestInputChannels;
        // Four bytes per float sample, plus 16 to leave room for the alignment: 6 channels of 1024
        // frames need 6 * 1024 * 4 + 16 = 24592 bytes. The unaligned address is kept apart from
        // the rounded one, since only the former can be handed back to the allocator.
        void* mem = MIX_CALLOC((size_t)channels * sys->m_blockLength * 4 + 16);
        if (!mem) return MIX_ERR_NO_MEMORY;
        sys->m_levelBufferMem[level - 1] = mem;
        sys->m_levelBuffer[level - 1] = (float*)(((uintptr_t)mem + 15) & ~(uintptr_t)15);
    }
    MIX_RESULT result = MIX_OK;
    for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
        DSPI* u = ConnectionOf(l)->m_input;
        if (!u) continue;
        // An input that fails does not stop the others from getting their level; the first error
        // is the one returned.
        MIX_RESULT r = u->SetTreeLevel(level + 1);
        if (r != MIX_OK && result == MIX_OK) result = r;
    }
    // This comes after the loop because setting the inputs' levels may just have created the
    // buffer for this level.
    if (!ownsWorking) m_buffer = DspLevelBuffer(sys, level);
    return result;
}

void DSPI::DropOwnBufferIfSingle() {
    // A unit with at most one output goes back to the shared buffer of its level, or to null when
    // it has no valid level.
    if (!m_ownBuffer || m_outputCount > 1) return;
    MIX_FREE(m_ownBuffer);
    m_ownBuffer = nullptr;
    m_buffer = m_system ? DspLevelBuffer(m_system, m_level) : nullptr;
}

MIX_RESULT DSPI::ConnectNow(DSPI* s, bool checkLoops, DSPConnectionI* given, DSPConnectionI** connection, bool lock) {
    if (!s) return MIX_ERR_BAD_PARAM;
    // A resampler accepts only an input that feeds nothing else yet, and the sound card is the
    // root, so it can never be an input.
    if ((m_desc.m_category == MIX_DSP_CAT_RESAMPLER && s->m_outputCount > 0) || s->IsSoundCard())
        return MIX_ERR_DSP_CONNECTION;
    SystemI* sys = m_system;
    // The new edge closes a loop exactly when this unit already feeds `s`, directly or through
    // others.
    if (checkLoops && s->IsUpstream(this)) {
        if (sys && sys->m_debugCallback) sys->m_debugCallback(sys, 3, this, s);
        return MIX_ERR_DSP_CONNECTION;
    }
    // The per-level buffers end at level 127: a connection that would place a unit deeper is
    // refused rather than indexing past them.
    if (m_level >= 0 && m_level + 1 + DspDepthBelow(s, DSP_MAX_LEVELS) >= DSP_MAX_LEVELS) return MIX_ERR_DSP_CONNECTION;
    GraphLock guard(sys, lock);
    DSPConnectionI* c = given;
    if (!c) {
        MIX_RESULT r = sys->m_connectionPool.Allocate(&c, false);
        if (r != MIX_OK) return r;
    }
    m_inputs.PushBack(&c->m_inputLink);
    ++m_inputCount;
    s->m_outputs.PushBack(&c->m_outputLink);
    ++s->m_outputCount;
    c->m_input = s;
    c->m_output = this;
    // A connection passed in was prepared by QueueConnect, perhaps from a template, and resetting
    // it here would lose those settings.
    if (!given) c->Reset();
    MIX_RESULT result = MIX_OK;
    if (m_level >= 0) result = s->SetTreeLevel(m_level + 1);
    // Giving the input its level may have created this unit's level buffer, so the pointer is
    // fetched again.
    if (!m_ownBuffer) m_buffer = DspLevelBuffer(sys, m_level);
    // With a second output the result has to outlast one pull, but other units on the level write
    // to the shared buffer, so the unit gets its own.
    if (s->m_outputCount > 1 && !s->m_ownBuffer) {
        MIX_RESULT r = s->AllocOwnBuffer();
        if (r != MIX_OK) result = r;
    }
    // From here an error no longer means that nothing was connected: the connection is already
    // linked in both lists. FlushRequests therefore frees a failed one only if its m_input is
    // still null.
    if (connection) *connection = c;
    return result;
}

MIX_RESULT DSPI::QueueConnect(DSPI* input, bool checkLoops, const DSPConnectionI* templ, DSPConnectionI** connection) {
    if (!input) return MIX_ERR_BAD_PARAM;
    // ConnectNow repeats these tests when the request is carried out, as the graph may have
    // changed by then.
    if ((m_desc.m_category == MIX_DSP_CAT_RESAMPLER && input->m_outputCount > 0) || input->IsSoundCard())
        return MIX_ERR_DSP_CONNECTION;
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    DSPConnectionI* c = nullptr;
    MIX_RESULT r = m_system->m_connectionPool.Allocate(&c, true);
    if (r != MIX_OK) return r;
    if (templ) c->CopyFrom(*templ);
    else c->Reset();
    r = m_system->QueueRequest(checkLoops ? MIX_DSP_REQ_CONNECT_CHECKED : MIX_DSP_REQ_CONNECT, this, input, c, 0);
    if (r != MIX_OK) {
        m_system->m_connectionPool.Free(c, true);
        return r;
    }
    // The caller gets the connection before it is linked. MIX_OK means only that the request was
    // queued; a loop or too deep a graph is found later, when the queue is flushed.
    if (connection) *connection = c;
    return MIX_OK;
}

// With a target, cuts one connection from that input: the given one, or the first found when
// `connection` is null. Without a target, cuts everything on both sides.
MIX_RESULT DSPI::DisconnectNow(DSPI* target, DSPConnectionI* connection, bool lock) {
    SystemI* sys = m_system;
    GraphLock guard(sys, lock);
    if (target) {
        DSPConnectionI* c = connection;
        if (!c) {
            for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
                if (ConnectionOf(l)->m_input == target) {
                    c = ConnectionOf(l);
                    break;
                }
            }
        }
        if (!c) return MIX_ERR_DSP_NOT_FOUND;
        c->m_inputLink.Unlink();
        --m_inputCount;
        c->m_outputLink.Unlink();
        --target->m_outputCount;
        DropOwnBufferIfSingle();
        target->DropOwnBufferIfSingle();
        ClearDone();
        target->ClearDone();
        sys->m_connectionPool.Free(c, false);
        return MIX_OK;
    }
    while (m_inputCount > 0) {
        DSPConnectionI* c = ConnectionOf(m_inputs.m_next);
        MIX_RESULT r = DisconnectNow(c->m_input, c, false);
        if (r != MIX_OK) return r;
    }
    while (m_outputCount > 0) {
        DSPConnectionI* c = ConnectionOf(m_outputs.m_next);
        // An output connection belongs to the receiving unit's input list, so that unit does the
        // cutting, with this one as its target.
        MIX_RESULT r = c->m_output->DisconnectNow(this, c, false);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

MIX_RESULT DSPI::DropNow(bool inputs, bool outputs, bool lock) {
    GraphLock guard(m_system, lock);
    if (inputs) {
        // Each pass cuts the first connection, which takes it off the list; `n` caps the passes at
        // the starting count.
        for (int32_t n = m_inputCount; n > 0 && m_inputCount > 0; --n) {
            DSPConnectionI* c = ConnectionOf(m_inputs.m_next);
            MIX_RESULT r = DisconnectNow(c->m_input, c, false);
            if (r != MIX_OK) return r;
        }
    }
    if (outputs) {
        for (int32_t n = m_outputCount; n > 0 && m_outputCount > 0; --n) {
            DSPConnectionI* c = ConnectionOf(m_outputs.m_next);
            MIX_RESULT r = c->m_output->DisconnectNow(this, c, false);
            if (r != MIX_OK) return r;
        }
    }
    return MIX_OK;
}

MIX_RESULT DSPI::UnlinkNow() {
    if (m_inputCount == 1 && m_outputCount == 1) {
        // Both neighbours are read before the cut, which frees the connections that lead to them.
        DSPI* input = ConnectionOf(m_inputs.m_next)->m_input;
        DSPI* output = ConnectionOf(m_outputs.m_next)->m_output;
        m_flags &= ~DSPI_ACTIVE;
        MIX_RESULT r = DisconnectNow(nullptr, nullptr, false);
        if (r != MIX_OK) return r;
        // No loop test is needed, since the input already reached the output through this unit.
        // The bridge is a newly reset connection, so the settings of the two old ones are not
        // carried over.
        r = output->ConnectNow(input, false, nullptr, nullptr, false);
        m_flags &= ~DSPI_CHAINED;
        return r;
    }
    // With any other number of inputs or outputs there is no single pair to bridge, so everything
    // is simply cut.
    if (m_inputCount == 0 && m_outputCount == 0) return MIX_OK;
    m_flags &= ~DSPI_CHAINED;
    return DisconnectNow(nullptr, nullptr, false);
}

MIX_RESULT DSPI::Unlink() {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    GraphLock guard(m_system, true);
    return UnlinkNow();
}

// Puts `p` between this unit and its input at `index`: A into this becomes A into p into this. If
// there is no such input, `p` just becomes a new one.
MIX_RESULT DSPI::InsertNow(DSPI* p, int32_t index, DSPConnectionI** connection, bool lock) {
    if (!p) return MIX_ERR_BAD_PARAM;
    GraphLock guard(m_system, lock);
    // Taking `p` out comes first, and a chained unit closes the gap it leaves. `index` is looked
    // up after that, so it refers to the input list without `p`.
    MIX_RESULT r = (p->m_flags & DSPI_CHAINED) ? p->UnlinkNow() : p->DisconnectNow(nullptr, nullptr, false);
    if (r != MIX_OK) return r;
    DSPI* former = nullptr;
    DSPConnectionI* formerConnection = nullptr;
    if (InputAt(index, &former, &formerConnection, false) == MIX_OK) {
        r = DisconnectNow(former, formerConnection, false);
        if (r != MIX_OK) return r;
    }
    // New connections go to the end of the list: with inputs A and B, inserting at index 0 leaves
    // B, then p.
    r = ConnectNow(p, true, nullptr, connection, false);
    if (r != MIX_OK) return r;
    if (former) r = p->ConnectNow(former, true, nullptr, nullptr, false);
    return r;
}

MIX_RESULT DSPI::QueueDisconnect(DSPI* target) {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    (target ? target : this)->m_flags |= DSPI_DETACH_PENDING;
    return m_system->QueueRequest(MIX_DSP_REQ_DISCONNECT, this, target, nullptr, 0);
}

MIX_RESULT DSPI::QueueDrop(bool inputs, bool outputs) {
    if (!inputs && !outputs) return MIX_OK;
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    int32_t kind = inputs && outputs ? MIX_DSP_REQ_DROP_ALL : inputs ? MIX_DSP_REQ_DROP_INPUTS : MIX_DSP_REQ_DROP_OUTPUTS;
    // Dropping only inputs leaves the unit attached to its outputs, so the flag is set only when
    // outputs go. FlushRequests clears it once the request has been carried out.
    if (outputs) m_flags |= DSPI_DETACH_PENDING;
    return m_system->QueueRequest(kind, this, nullptr, nullptr, 0);
}

void DSPI::ClearDone() {
    for (MixLink* l = m_inputs.m_next; l != &m_inputs; l = l->m_next) {
        DSPI* u = ConnectionOf(l)->m_input;
        if (!u) break;
        u->ClearDone();
    }
    m_flags &= ~DSPI_DONE;
    // A finish that SetFinished left pending takes effect here, after the inputs have been
    // handled.
    if (m_pendingFinish) {
        m_flags |= DSPI_FINISHED;
        m_pendingFinish = 0;
    }
}

// Clearing works at once and also cancels a pending finish. Setting works at once only with the
// mix lock taken here; otherwise it is left for the next ClearDone.
MIX_RESULT DSPI::SetFinished(bool finished, bool lock) {
    if (!finished) {
        m_pendingFinish = 0;
        m_flags &= ~DSPI_FINISHED;
        return MIX_OK;
    }
    if (lock && m_system) {
        OsCritEnter(m_system->m_mixLock);
        m_pendingFinish = 0;
        m_flags |= DSPI_FINISHED;
        OsCritLeave(m_system->m_mixLock);
        return MIX_OK;
    }
    m_pendingFinish = 1;
    return MIX_OK;
}

MIX_RESULT SystemI::QueueRequest(int32_t kind, DSPI* unit, DSPI* other, DSPConnectionI* connection, int32_t index) {
    OsCritEnter(m_connectionLock);
    // With no free node left, carrying out the queue returns its nodes to the free list. The flush
    // enters the connection lock again, so that lock must be re-entrant. If this call comes from
    // inside a flush, nothing is freed and the result may be MIX_ERR_INTERNAL.
    if (m_requestFree.IsEmpty()) FlushRequests(true);
    MIX_RESULT result = MIX_ERR_INTERNAL;
    if (!m_requestFree.IsEmpty()) {
        MixLink* node = m_requestFree.m_next;
        node->Unlink();
        DspRequest* req = node->Owner<DspRequest>();
        req->m_kind = kind;
        req->m_unit = unit;
        req->m_other = other;
        req->m_connection = connection;
        req->m_index = index;
        m_requestPending.PushBack(node);
        result = MIX_OK;
    }
    OsCritLeave(m_connectionLock);
    return result;
}

MIX_RESULT SystemI::FlushRequests(bool takeMixLock) {
    if (!m_connectionLock) return MIX_OK;
    OsCritEnter(m_connectionLock);
    // The connection lock is held for the whole flush, so only a nested call on the same thread
    // can find this set. Whatever that call queued is picked up by the outer loop.
    if (m_flushing) {
        OsCritLeave(m_connectionLock);
        return MIX_OK;
    }
    m_flushing = true;
    if (takeMixLock) OsCritEnter(m_mixLock);
    while (!m_requestPending.IsEmpty()) {
        MixLink* node = m_requestPending.m_next;
        node->Unlink();
        DspRequest* req = node->Owner<DspRequest>();
        DSPI* unit = req->m_unit;
        switch (req->m_kind) {
        case MIX_DSP_REQ_CONNECT:
        case MIX_DSP_REQ_CONNECT_CHECKED:
            // A refused connection (a loop) goes back to the pool rather than leak.
            if (unit->ConnectNow(req->m_other, req->m_kind == MIX_DSP_REQ_CONNECT_CHECKED, req->m_connection, nullptr,
                                 false) != MIX_OK && !req->m_connection->m_input)
                m_connectionPool.Free(req->m_connection, false);
            break;
        case MIX_DSP_REQ_DISCONNECT:
            unit->DisconnectNow(req->m_other, nullptr, false);
            (req->m_other ? req->m_other : unit)->m_flags &= ~DSPI_DETACH_PENDING;
            break;
        case MIX_DSP_REQ_DROP_INPUTS:
            unit->DropNow(true, false, false);
            break;
        case MIX_DSP_REQ_DROP_OUTPUTS:
            unit->DropNow(false, true, false);
            unit->m_flags &= ~DSPI_DETACH_PENDING;
            break;
        case MIX_DSP_REQ_DROP_ALL:
            unit->DropNow(true, true, false);
            unit->m_flags &= ~DSPI_DETACH_PENDING;
            break;
        case MIX_DSP_REQ_INSERT:
            // The chained flag is set only after a successful insert, because it makes a later
            // InsertNow bridge the gap this unit would leave. The unit is reset before it becomes
            // active.
            if (unit->InsertNow(req->m_other, req->m_index, nullptr, false) == MIX_OK) {
                req->m_other->m_flags |= DSPI_CHAINED;
                req->m_other->ResetState();
                req->m_other->m_flags |= DSPI_ACTIVE;
            }
            break;
        default:
            break;
        }
        // The node is free for reuse only now, after the last read of its fields.
        m_requestFree.PushBack(node);
    }
    if (takeMixLock) OsCritLeave(m_mixLock);
    // Cleared while the connection lock is still held, so another thread entering next does not
    // mistake itself for a nested call and skip its flush.
    m_flushing = false;
    OsCritLeave(m_connectionLock);
    return MIX_OK;
}

}  // namespace IMixer
