#pragma once
// The host-made objects of a component and its controller that talk to each
// other: a message (IMessage) with its attribute list, and a free attribute
// list (IAttributeList), as IHostApplication::createInstance makes them.
// Each is the plug-in's once made: reference counted, destroyed by its last
// release. What a plug-in stores in them is bounded: an id of at most
// kLongestAttributeId bytes, kMostAttributes values, each text or binary at
// most kLargestAttributeBytes.
#include <cstdint>

#include "probe/vst3/vst3_interface.h"

constexpr uint32_t kLongestAttributeId = 255;
constexpr int32_t kMostAttributes = 1024;
constexpr uint32_t kLargestAttributeBytes = 64u * 1024u * 1024u;

// A new message (cid IMessage) or attribute list (cid IAttributeList), as the
// interface `iid`, in *obj with one reference. kNoInterface and null for any
// other class or interface; kInvalidArgument without obj.
vst3::tresult CreateVst3HostObject(const vst3::TUID cid, const vst3::TUID iid, void** obj);
