#pragma once
// JSON values seen through the interop, for the stand-in platform's answer objects. An object's
// members are read by name, and a missing member reads as null (JSON leaves nulls out); a bean
// getter getFoo() reads the member "foo"; an array answers size() and get(index); toString()
// is the compact JSON text. Scalars become boxed values.

#include "engine/core/json.hpp"
#include "sdk/interop/java_object.hpp"

namespace vindle::sdk {

/// Null for JSON null.
JavaObject JsonToJava(eng::Json value);

/// The value a JSON member or element gives across the interop (objects and arrays as
/// JavaObject, numbers as long or double).
JavaValue JsonToJavaValue(const eng::Json& value);

}  // namespace vindle::sdk
