/*
 * Converts between Java-style values and C++ types. A JavaValue holds null, a scalar, a string, an
 * object or a callback proxy; Box wraps scalars and strings as objects, and the FromJava
 * specialisations look through that wrapper again, so boxed and plain values read alike.
 * Conversions accept only changes that keep the kind of value, and anything else throws a
 * JavaException naming what was expected and what was found. Null handling differs by target type.
 */
#include "sdk/interop/java_object.hpp"

#include <spdlog/fmt/fmt.h>

#include <limits>

#include "sdk/interop/java_proxy.hpp"
#include "sdk/interop/java_vm.hpp"

namespace vindle::sdk {

namespace {

// Stands in for Java's wrapper objects without a call into the VM. It holds only a boolean, number
// or string, because Box, its one creator here, keeps null, objects and proxies out; that is why
// the last branch of ClassName can say String.
class BoxedValue final : public JavaObjectImpl {
public:
    explicit BoxedValue(JavaValue value) : value_(std::move(value)) {}

    const JavaValue& Value() const { return value_; }

    std::string ClassName() const override {
        return std::visit(
            [](const auto& v) -> std::string {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    return "java.lang.Boolean";
                else if constexpr (std::is_same_v<V, std::int32_t>)
                    return "java.lang.Integer";
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    return "java.lang.Long";
                else if constexpr (std::is_same_v<V, double>)
                    return "java.lang.Double";
                else
                    return "java.lang.String";
            },
            value_);
    }

    JavaValue Call(std::string_view method, std::span<const JavaValue> args) override {
        if (args.empty()) {
            if (method == "toString")
                return ToText(value_);
            // The stored value goes back unchanged whichever name was asked; the reader's FromJava
            // does the conversion. An Integer 5 asked for longValue returns an int 5, which
            // FromJava then widens to a long.
            if (method == "booleanValue" || method == "intValue" || method == "longValue" ||
                method == "doubleValue")
                return value_;
            if (method == "length" && std::holds_alternative<std::string>(value_))
                return static_cast<std::int32_t>(std::get<std::string>(value_).size());
        }
        throw JavaException(ClassName() + " has no method " + std::string(method));
    }

    JavaValue Get(std::string_view member) override {
        throw JavaException(ClassName() + " has no member " + std::string(member));
    }

private:
    JavaValue value_;
};

// The scalar inside a boxed object; the value itself otherwise.
const JavaValue& Unboxed(const JavaValue& value) {
    // One step is enough, since Box never wraps an object in another. The result refers into the
    // argument or the object it holds, so it must not outlive the argument.
    if (const auto* object = std::get_if<JavaObject>(&value)) {
        if (const auto* boxed = dynamic_cast<const BoxedValue*>(object->Impl().get()))
            return boxed->Value();
    }
    return value;
}

// Callers pass the value as it was before unboxing, so the message shows the wrapper: a boxed 5
// read as a boolean reports java.lang.Integer, a plain one int.
[[noreturn]] void ThrowWrongKind(std::string_view expected, const JavaValue& found) {
    throw JavaException(fmt::format("expected {} but found {}", expected, KindOf(found)));
}

}  // namespace

// Null becomes an empty JavaObject, and an object is returned as it is, so boxing twice does not
// nest. A proxy throws.
JavaObject Box(JavaValue value) {
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (auto* object = std::get_if<JavaObject>(&value))
        return *object;
    if (std::holds_alternative<std::shared_ptr<JavaProxy>>(value))
        ThrowWrongKind("a value to box", value);
    return JavaObject(std::make_shared<BoxedValue>(std::move(value)));
}

// Names plain values by their Java primitive and objects by their class; a null proxy pointer
// counts as "null".
std::string KindOf(const JavaValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<V, bool>)
                return "boolean";
            else if constexpr (std::is_same_v<V, std::int32_t>)
                return "int";
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return "long";
            else if constexpr (std::is_same_v<V, double>)
                return "double";
            else if constexpr (std::is_same_v<V, std::string>)
                return "String";
            else if constexpr (std::is_same_v<V, JavaObject>)
                return v.ClassName();
            else
                return v ? v->InterfaceName() : "null";
        },
        value);
}

// An object is asked for its own toString, which can throw. For a boxed value that call leads back
// here with the inner value, so a boxed 5 and a plain 5 both give "5".
std::string ToText(const JavaValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, JavaObject>)
                return v.ToString();
            else if constexpr (std::is_same_v<V, std::shared_ptr<JavaProxy>>)
                return v ? v->InterfaceName() : "null";
            else
                return fmt::format("{}", v);
        },
        value);
}

// Numbers are not taken as truth values: an int 1 throws.
template <>
bool FromJava<bool>(const JavaValue& value) {
    const JavaValue& v = Unboxed(value);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    ThrowWrongKind("boolean", value);
}

template <>
std::int32_t FromJava<std::int32_t>(const JavaValue& value) {
    const JavaValue& v = Unboxed(value);
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    if (const auto* l = std::get_if<std::int64_t>(&v)) {
        // A long is accepted only when it fits: 7 passes, while 3000000000 is above the int
        // maximum of 2147483647 and throws instead of wrapping round.
        if (std::in_range<std::int32_t>(*l))
            return static_cast<std::int32_t>(*l);
        throw JavaException(fmt::format("{} does not fit an int", *l));
    }
    ThrowWrongKind("int", value);
}

// An int always fits, so it is widened without a check; a double is refused even when it holds a
// whole number.
template <>
std::int64_t FromJava<std::int64_t>(const JavaValue& value) {
    const JavaValue& v = Unboxed(value);
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    if (const auto* l = std::get_if<std::int64_t>(&v))
        return *l;
    ThrowWrongKind("long", value);
}

template <>
double FromJava<double>(const JavaValue& value) {
    const JavaValue& v = Unboxed(value);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    // Longs beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (const auto* l = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*l);
    ThrowWrongKind("double", value);
}

// Keeps null apart from an empty string. Numbers and booleans are not turned into text here;
// ToText does that.
template <>
std::optional<std::string> FromJava<std::optional<std::string>>(const JavaValue& value) {
    const JavaValue& v = Unboxed(value);
    if (std::holds_alternative<std::monostate>(v))
        return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    ThrowWrongKind("String", value);
}

// For callers that need no such difference: null reads as an empty string, but a wrong kind still
// throws.
template <>
std::string FromJava<std::string>(const JavaValue& value) {
    return FromJava<std::optional<std::string>>(value).value_or(std::string());
}

// Plain scalars and strings come back boxed, and null as an empty object. The proxy test comes
// before Box so that the error speaks of an object being expected.
template <>
JavaObject FromJava<JavaObject>(const JavaValue& value) {
    if (std::holds_alternative<std::shared_ptr<JavaProxy>>(value))
        ThrowWrongKind("an object", value);
    return Box(value);
}

// Needs no unboxing, because Box refuses proxies.
template <>
std::shared_ptr<JavaProxy> FromJava<std::shared_ptr<JavaProxy>>(const JavaValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return nullptr;
    if (const auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&value))
        return *p;
    ThrowWrongKind("a callback object", value);
}

std::string JavaObject::ClassName() const {
    return impl_ ? impl_->ClassName() : "null";
}

// A null object gives the text "null", while a toString that itself returns null gives an empty
// string through FromJava.
std::string JavaObject::ToString() const {
    if (!impl_)
        return "null";
    return FromJava<std::string>(impl_->Call("toString", {}));
}

// Turns the use of a null object into a JavaException that names the request, before the pointer
// is followed.
const std::shared_ptr<JavaObjectImpl>& JavaObject::Require(std::string_view what) const {
    if (!impl_)
        throw JavaException("null object asked for " + std::string(what));
    return impl_;
}

namespace detail {

JavaObject NewJavaObject(std::string_view className, std::vector<JavaValue> args) {
    return JavaVm::New(className, args);
}

}  // namespace detail

}  // namespace vindle::sdk
