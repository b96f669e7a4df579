/*
 * Presents a JSON tree as Java objects. JsonToJava wraps the root; reads of members or elements go
 * through JsonToJavaValue, which turns scalars into plain values and wraps a copy of a nested
 * object or array, so a child does not depend on its parent's lifetime.
 */
#include "sdk/interop/json_java_object.hpp"

#include <cctype>

namespace vindle::sdk {

namespace {

class JsonJavaObject final : public JavaObjectImpl {
public:
    explicit JsonJavaObject(eng::Json value) : value_(std::move(value)) {}

    std::string ClassName() const override {
        return value_.is_array() ? "org.json.JSONArray" : "org.json.JSONObject";
    }

    JavaValue Call(std::string_view method, std::span<const JavaValue> args) override {
        if (method == "toString" && args.empty())
            return value_.dump();
        if (value_.is_array()) {
            if (method == "size" && args.empty())
                return static_cast<std::int32_t>(value_.size());
            if (method == "get" && args.size() == 1) {
                std::int64_t index = FromJava<std::int64_t>(args[0]);
                // The sign is tested before the cast, as a negative index would turn into a huge
                // unsigned one. With 3 items, index 2 gives the last one, while 3 and -1 throw.
                if (index < 0 || static_cast<std::uint64_t>(index) >= value_.size())
                    throw JavaException("index " + std::to_string(index) + " out of bounds for " +
                                        std::to_string(value_.size()) + " items");
                return JsonToJavaValue(value_[static_cast<std::size_t>(index)]);
            }
        } else if (method.size() > 3 && method.starts_with("get") && args.empty()) {
            // A getter maps to its member by dropping "get" and lowering one letter:
            // getHasNextPage reads "hasNextPage". A bare "get" is too short to match and throws
            // below.
            std::string member(method.substr(3));
            // std::tolower is undefined for negative char values, hence the unsigned char cast.
            member[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(member[0])));
            return Get(member);
        }
        throw JavaException(ClassName() + " has no method " + std::string(method) + " taking " +
                            std::to_string(args.size()) + " arguments");
    }

    JavaValue Get(std::string_view member) override {
        if (!value_.is_object())
            throw JavaException(ClassName() + " has no member " + std::string(member));
        auto it = value_.find(member);
        return it == value_.end() ? JavaValue{} : JsonToJavaValue(*it);
    }

private:
    // Const, so calls from several threads only ever read it.
    const eng::Json value_;
};

}  // namespace

JavaValue JsonToJavaValue(const eng::Json& value) {
    switch (value.type()) {
        case eng::Json::value_t::null:
        case eng::Json::value_t::discarded:
            return {};
        case eng::Json::value_t::boolean:
            return value.get<bool>();
        case eng::Json::value_t::number_integer:
            return value.get<std::int64_t>();
        case eng::Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            // A long ends at 9223372036854775807; one more no longer fits and goes out as a
            // double, which may lose low digits.
            if (std::in_range<std::int64_t>(u))
                return static_cast<std::int64_t>(u);
            return static_cast<double>(u);
        }
        case eng::Json::value_t::number_float:
            return value.get<double>();
        case eng::Json::value_t::string:
            return value.get<std::string>();
        case eng::Json::value_t::object:
        case eng::Json::value_t::array:
        case eng::Json::value_t::binary:
            break;
    }
    return JavaObject(std::make_shared<JsonJavaObject>(value));
}

JavaObject JsonToJava(eng::Json value) {
    if (value.is_object() || value.is_array())
        return JavaObject(std::make_shared<JsonJavaObject>(std::move(value)));
    return Box(JsonToJavaValue(value));
}

}  // namespace vindle::sdk
