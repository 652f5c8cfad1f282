// Decode requests: a coded string resolved into display text. Each request asks the
// cache for every text id its string names, sets each string into the string as it
// arrives (asking again for segments whose nested texts are now all in), and when the
// last one is in runs the fix-ups and calls back.
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextInternal.h"
#include "Engine/Text/TextParser.h"
#include "Engine/Text/TextTestHooks.h"

using namespace IText;

namespace {

// Asks for every id collected in the context's id array on behalf of the request.
void RequestCollected(Context* context, TextRequest* request) {
    for (uint32_t i = 0; i < context->decodeIdArray.Count(); ++i) {
        ++request->m_pendingCount;
        CacheRequest(context, request->m_language, context->decodeIdArray[i], request);
    }
    context->decodeIdArray.SetCount(0);
}

bool IsDisplayable(const Array<char16_t>& text) {
    for (uint32_t i = 0; i + 1 < text.Count(); ++i)
        if (text[i] < ' ' && text[i] != '\n') return false;
    return true;
}

// One step of the request is done; after the last the text is finished and delivered.
void RequestFinishStep(Context* context, TextRequest* request) {
    ASSERT_TEXT(request->m_pendingCount, "m_pendingCount");
    if (--request->m_pendingCount) return;
    const Array<char16_t>& source = request->m_buffer[request->m_current];
    Array<char16_t>* dest = &request->m_buffer[request->m_current ^ 1];
    dest->SetCount(0);
    Fixup(context, dest, source.Ptr(), request->m_language, request->m_feminine);
    request->m_current ^= 1;
    ASSERT_TEXT(dest->Count(), "dest->Count()");
    ASSERT_TEXT(!*dest->Top(), "!*dest->Top()");
    if (!IsDisplayable(*dest)) {
        LogMsgA(LOG_ERROR, "Invalid string:");
        LogWords(dest->Ptr(), dest->Term());
        dest->SetCount(0);
        dest->Add(0);
    }
    if (request->m_resultFunc) request->m_resultFunc(request->m_param, dest->Ptr());
    context->m_pendingHash.Remove(request);
    context->m_requestFreeList.Link(request, LIST_LINK_BEFORE, nullptr);
}

void RequestFree(TextRequest* request) {
    request->~TextRequest();  // its links leave the lists and the hash
    MemFree(request);
}

}  // namespace

TextRequest* TextDecode(const char16_t* codedString, TextResultFunc resultFunc, void* param) {
    ASSERT(codedString);
    ASSERT(resultFunc);
    Context* context = ContextGet();
    // The string may come from a server: check it quietly, ids included.
    codedString = CheckedCoded(codedString, true);
    uint32_t words = CodedWords(codedString) + 1;
    uint32_t maxId;
    CParser::FindMaxId(codedString, codedString + words, &maxId);
    if (!CacheHoldsId(context, context->m_language, maxId)) {
        LogMsgA(LOG_ERROR, "Text: Coded string names text %u beyond the string files; it shows as empty text", maxId);
        codedString = EMPTY_TEXT;
        words = 2;
    }

    TextRequest* request = context->m_requestFreeList.Head();
    if (!request) request = new (MEM_ALLOC(sizeof(TextRequest))) TextRequest;
    context->m_pendingList.Link(request, LIST_LINK_BEFORE, nullptr);
    request->m_keyFunc = resultFunc;
    request->m_keyParam = param;
    context->m_pendingHash.Add(request);
    request->m_resultFunc = resultFunc;
    request->m_param = param;

    ASSERT_TEXT(!request->m_pendingCount, "!m_pendingCount");
    request->m_current = 0;
    Array<char16_t>& source = request->m_buffer[0];
    source.Copy(codedString, words);
    ASSERT_TEXT(CParser::Validate(source.Ptr(), source.Term(), true) == source.Term(),
                "CParser::Validate(m_buffer[0].Ptr(), m_buffer[0].Term(), true ) == m_buffer[0].Term()");
    request->m_language = context->m_language;
    request->m_feminine = context->m_feminine;
    request->m_pendingCount = 1;
    ASSERT_TEXT(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    CParser::CollectIds(source.Ptr(), source.Term(), &context->decodeIdArray);
    ASSERT_TEXT(context->decodeIdArray.Count(), "context->decodeIdArray.Count()");
    RequestCollected(context, request);
    CacheUpdate(context, 0);
    RequestFinishStep(context, request);
    return request;
}

void TextDecodeCancel(TextResultFunc resultFunc, void* param) {
    Context* context = ContextGet();
    RequestKey key;
    key.m_keyFunc = resultFunc;
    key.m_keyParam = param;
    Hash<TextRequest, RequestKey>& hash = context->m_pendingHash;
    const uint32_t hashValue = key.GetHash();
    const CListBase* slot = hash.Slot(hashValue & hash.m_slotMask);
    // A cancelled request leaves the table at once: it may wait on its strings for good (a
    // missing file), and the table holds only what a later cancel could still stop, so its
    // chains stay as short as the live requests make them.
    void* node = slot->HeadNode();
    while (node) {
        TextRequest* request = (TextRequest*)node;
        node = slot->NextNode(node);
        if (hash.HashLinkOf(request)->m_hashValue != hashValue || !(static_cast<const RequestKey&>(*request) == key))
            continue;
        request->m_resultFunc = nullptr;
        hash.Remove(request);
    }
}

void IText::RequestGiveString(Context* context, TextRequest* request, uint32_t id, const uint8_t* entry) {
    const Array<char16_t>& source = request->m_buffer[request->m_current];
    Array<char16_t>* dest = &request->m_buffer[request->m_current ^ 1];
    dest->SetCount(0);
    ASSERT_TEXT(CParser::Validate(source.Ptr(), source.Term(), true) == source.Term(),
                "CParser::Validate(sourceBuffer.Ptr(), sourceBuffer.Term(), true ) == sourceBuffer.Term()");
    uint64_t key;
    CParser::FindKey(source.Ptr(), source.Term(), id, &key);
    EntryRead(entry, key, &context->m_entryBytes, &context->m_templateBuffer);
    ASSERT_TEXT(!context->decodeIdArray.Count(), "!context->decodeIdArray.Count()");
    CParser::Substitute(source.Ptr(), source.Term(), id, context->m_templateBuffer.Ptr(), dest,
                        &context->decodeIdArray);
    // The template came from a string file: a control character in it breaks the
    // rewritten string, which then shows as the empty text.
    if (CParser::Validate(dest->Ptr(), dest->Term(), false) != dest->Term()) {
        LogMsgA(LOG_ERROR, "Invalid string:");
        LogWords(dest->Ptr(), dest->Term());
        dest->SetCount(0);
        dest->Add(CONCAT_LITERAL);
        dest->Add(TERM_INTERMEDIATE);
        dest->Add(TERM_FINAL);
        context->decodeIdArray.SetCount(0);
    }
    ASSERT_TEXT(CParser::Validate(dest->Ptr(), dest->Term(), true) == dest->Term(),
                "CParser::Validate(destBuffer.Ptr(), destBuffer.Term(), true ) == destBuffer.Term()");
    request->m_current ^= 1;
    RequestCollected(context, request);
    RequestFinishStep(context, request);
}

void IText::RequestsFree(Context* context) {
    while (TextRequest* request = context->m_pendingList.Head()) RequestFree(request);
    while (TextRequest* request = context->m_requestFreeList.Head()) RequestFree(request);
}

uint32_t TextTestGetCancellableCount() {
    const Hash<TextRequest, RequestKey>& hash = ContextGet()->m_pendingHash;
    uint32_t count = 0;
    for (const TextRequest* request = hash.Head(); request; request = hash.Next(request)) ++count;
    return count;
}
