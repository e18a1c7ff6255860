// A host hands the plug-in a state blob from any session file: setStateInformation on a
// live processor, then its saved state and one block of noise.
#include "LiveProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run, as a host keeps an instance (and never destroyed: see FuzzSupport.h).
    static auto& processor = *new zorv::fuzz::LiveProcessor();
    auto& p = processor.get();

    const auto before = processor.state();
    p.setStateInformation (data, (int) size);

    // The product's own reader decides whether the blob is a state of this product.
    const auto xml = tarsik::TarsikProcessor::readStateXml (data, (int) size);
    const bool accepted = xml != nullptr && xml->getTagName().equalsIgnoreCase (tarsik::ProductInfo::getStateType());

    if (accepted)
        processor.checkAcceptedState();
    else
        ZORV_FUZZ_CHECK (processor.state() == before, "a refused blob leaves the state byte-identical");

    zorv::fuzz::drainMessagesNowAndThen();
    return 0;
}
