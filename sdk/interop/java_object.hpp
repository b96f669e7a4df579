#pragma once
// Our Java interop: the small surface the SDK's device code uses to reach the platform library.
// Objects are made by class name and answer method calls and member reads; values crossing over
// are null, booleans, integers, texts, objects and callback proxies. What stands behind an
// object (a JNI reference on a device, the stand-in platform here) is a JavaObjectImpl, so the
// device code never knows which one it talks to.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vindle::sdk {

class JavaObject;
class JavaProxy;
class JavaObjectImpl;

/// What a Java call or member read gave back: a missing method, a wrong kind, a null object.
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A handle on a Java object; empty means Java null. Copies share the object.
class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<JavaObjectImpl> impl) : impl_(std::move(impl)) {}

    /// new className(args...) through the classes the interop knows (JavaVm).
    template <class... A>
    static JavaObject New(std::string_view className, A&&... args);

    bool IsNull() const { return impl_ == nullptr; }
    explicit operator bool() const { return impl_ != nullptr; }

    /// Calls a method. R is void, bool, std::int32_t, std::int64_t, double, std::string,
    /// std::optional<std::string> or JavaObject; a result of another kind throws
    /// JavaException, as does any call on null.
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args) const;

    /// Reads a member of the object, converted as Call converts results.
    template <class R>
    R Get(std::string_view member) const;

    /// The object's class name; "null" for null.
    std::string ClassName() const;
    /// The object's toString(); "null" for null.
    std::string ToString() const;

    const std::shared_ptr<JavaObjectImpl>& Impl() const { return impl_; }

private:
    const std::shared_ptr<JavaObjectImpl>& Require(std::string_view what) const;

    std::shared_ptr<JavaObjectImpl> impl_;
};

/// One value crossing the interop. std::monostate is Java null.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                               std::string, JavaObject, std::shared_ptr<JavaProxy>>;

/// The side behind a JavaObject. Implementations must be safe to call from any thread.
class JavaObjectImpl {
public:
    virtual ~JavaObjectImpl() = default;
    virtual std::string ClassName() const = 0;
    /// Throws JavaException for an unknown method or arguments it cannot take.
    virtual JavaValue Call(std::string_view method, std::span<const JavaValue> args) = 0;
    /// Throws JavaException when the object has no such member.
    virtual JavaValue Get(std::string_view member) = 0;
};

/// A boxed java.lang value (String, Integer, Long, Boolean, Double), so a scalar answer can be
/// held as an object and still give back its value or its text.
JavaObject Box(JavaValue value);

/// "null", "boolean", "int", "long", "double", "String", the object's class or the proxy's
/// interface, for messages.
std::string KindOf(const JavaValue& value);
/// Text form of a value, as Java's String.valueOf writes it.
std::string ToText(const JavaValue& value);

/// Converts a value to what the caller asked for, or throws JavaException saying what was found.
template <class R>
R FromJava(const JavaValue& value);

template <>
bool FromJava<bool>(const JavaValue& value);
template <>
std::int32_t FromJava<std::int32_t>(const JavaValue& value);
template <>
std::int64_t FromJava<std::int64_t>(const JavaValue& value);
template <>
double FromJava<double>(const JavaValue& value);
template <>
std::string FromJava<std::string>(const JavaValue& value);
template <>
std::optional<std::string> FromJava<std::optional<std::string>>(const JavaValue& value);
template <>
JavaObject FromJava<JavaObject>(const JavaValue& value);
template <>
std::shared_ptr<JavaProxy> FromJava<std::shared_ptr<JavaProxy>>(const JavaValue& value);

/// Argument of a call or a proxy method: the value of `args[index]` as R, or JavaException when
/// it is missing or of another kind.
template <class R>
R ArgAs(std::span<const JavaValue> args, std::size_t index) {
    if (index >= args.size())
        throw JavaException("missing argument " + std::to_string(index));
    return FromJava<R>(args[index]);
}

/// Wraps a C++ argument for a call. Texts, integers (32-bit or 64-bit), booleans, null, an
/// optional text (null when empty), objects and proxies.
template <class A>
JavaValue ToJava(A&& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, JavaValue>) {
        return std::forward<A>(arg);
    } else if constexpr (std::is_same_v<D, bool>) {
        return JavaValue(std::in_place_type<bool>, arg);
    } else if constexpr (std::is_integral_v<D>) {
        static_assert(sizeof(D) <= 8, "no Java integer is wider than 64 bits");
        if constexpr (sizeof(D) <= 4 && std::is_signed_v<D>)
            return JavaValue(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(arg));
        else
            return JavaValue(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(arg));
    } else if constexpr (std::is_floating_point_v<D>) {
        return JavaValue(std::in_place_type<double>, static_cast<double>(arg));
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return JavaValue{};
    } else if constexpr (std::is_same_v<D, std::optional<std::string>>) {
        return arg ? JavaValue(std::in_place_type<std::string>, *arg) : JavaValue{};
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        return JavaValue(std::in_place_type<std::string>, std::string(std::string_view(arg)));
    } else if constexpr (std::is_same_v<D, JavaObject>) {
        return arg.IsNull() ? JavaValue{} : JavaValue(std::forward<A>(arg));
    } else if constexpr (requires { std::shared_ptr<JavaProxy>(arg); }) {
        return arg ? JavaValue(std::shared_ptr<JavaProxy>(arg)) : JavaValue{};
    } else {
        static_assert(sizeof(D) == 0, "this type cannot cross the Java interop");
    }
}

namespace detail {
JavaObject NewJavaObject(std::string_view className, std::vector<JavaValue> args);
}

template <class... A>
JavaObject JavaObject::New(std::string_view className, A&&... args) {
    std::vector<JavaValue> values;
    values.reserve(sizeof...(A));
    (values.push_back(ToJava(std::forward<A>(args))), ...);
    return detail::NewJavaObject(className, std::move(values));
}

template <class R, class... A>
R JavaObject::Call(std::string_view method, A&&... args) const {
    const auto& impl = Require(method);
    JavaValue result;
    if constexpr (sizeof...(A) == 0) {
        result = impl->Call(method, {});
    } else {
        const JavaValue values[] = {ToJava(std::forward<A>(args))...};
        result = impl->Call(method, values);
    }
    if constexpr (!std::is_void_v<R>)
        return FromJava<R>(result);
}

template <class R>
R JavaObject::Get(std::string_view member) const {
    return FromJava<R>(Require(member)->Get(member));
}

}  // namespace vindle::sdk
