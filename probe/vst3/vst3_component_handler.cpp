/*
 * Each IComponentHandler call, queryInterface included, bumps the shared counter and then answers
 * kResultOk; ids, values and flags are ignored, and queries for FUnknown or IComponentHandler both
 * yield this object.
 */
#include "probe/vst3/vst3_component_handler.h"

using namespace vst3;

tresult VST3_API CVst3ComponentHandler::queryInterface(const TUID iid, void** obj) {
    Count();
    return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIComponentHandlerIid, this}});
}

tresult VST3_API CVst3ComponentHandler::beginEdit(ParamID /*id*/) {
    Count();
    return kResultOk;
}

tresult VST3_API CVst3ComponentHandler::performEdit(ParamID /*id*/, ParamValue /*valueNormalized*/) {
    Count();
    return kResultOk;
}

tresult VST3_API CVst3ComponentHandler::endEdit(ParamID /*id*/) {
    Count();
    return kResultOk;
}

// A restart request is only counted; nothing is reloaded here.
tresult VST3_API CVst3ComponentHandler::restartComponent(int32 /*flags*/) {
    Count();
    return kResultOk;
}
