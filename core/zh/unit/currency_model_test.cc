#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "core/text/utf.h"
#include "core/zh/unit/unit_models.h"

namespace tavin::zh {
namespace {

struct Case {
  const char* input;
  const char* expected;  // debug_string of the results; "" for none
};

class CurrencyModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { model_ = make_currency_model().release(); }
  static void TearDownTestSuite() { delete model_; }
  static void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.input);
      EXPECT_EQ(debug_string(model_->parse(text::from_utf8(c.input))), c.expected);
    }
  }
  static inline Model* model_ = nullptr;
};

TEST_F(CurrencyModelTest, NumberWithCurrency) {
  check({
      {"花了15元", "15元[2,4] 15 Chinese yuan CNY"},
      {"兑换１．０７５３美元", "1.0753美元[2,9] 1.0753 United States dollar USD"},  // folded
      {"每股1.95港元", "1.95港元[2,7] 1.95 Hong Kong dollar HKD"},
      {"兑换1.0092瑞士法郎", "1.0092瑞士法郎[2,11] 1.0092 Swiss franc CHF"},  // not 法郎
      {"三块钱", "三块钱[0,2] 3 Chinese yuan CNY"},
      {"一元钱", "一元钱[0,2] 1 Chinese yuan CNY"},
      {"我有20个比特币", "20个比特币[2,7] 20 Bitcoin"},
      {"我们有 2021 美元", "2021 美元[4,10] 2021 United States dollar USD"},
      {"5USD", "5usd[0,3] 5 United States dollar USD"},
      {"這個三塊錢", "三塊錢[2,4] 3 Chinese yuan CNY"},      // traditional
      {"兌換五歐元", "五歐元[2,4] 5 Euro EUR"},
      {"这个三块多", "三块[2,3] 3 Chinese yuan CNY"},
      {"十块卖给你", "十块[0,1] 10 Chinese yuan CNY"},  // 多 is allowed after 块, not taken
      {"一百多块", "一百多块[0,3] 100 Chinese yuan CNY"},
      {"3万多元", "3万多元[0,3] 30000 Chinese yuan CNY"},
      {"100多万元", "100多万元[0,5] 1000000 Chinese yuan CNY"},
      {"将 100 奥地利先令换算成欧元", "100 奥地利先令[2,10] 100 Austrian schilling ATS | 欧元[14,15] null Euro EUR"},
  });
}

TEST_F(CurrencyModelTest, CombinedAmounts) {
  check({
      {"这个手机壳五元三毛", "五元三毛[5,8] 5.3 Chinese yuan CNY"},
      {"50元6角三分", "50元6角三分[0,6] 50.63 Chinese yuan CNY"},
      {"这台电脑两美元又三美分", "两美元又三美分[4,10] 2.03 United States dollar USD"},
      {"十五块五毛", "十五块五毛[0,4] 15.5 Chinese yuan CNY"},
      {"十五块五", "十五块五[0,3] 15.5 Chinese yuan CNY"},
      {"三块五。", "三块五[0,2] 3.5 Chinese yuan CNY"},
      {"九块九包邮", "九块九[0,2] 9.9 Chinese yuan CNY"},
      {"两块五一斤", "两块五[0,2] 2.5 Chinese yuan CNY"},
      {"将近六百块一晚", "六百块[2,4] 600 Chinese yuan CNY"},  // 一晚: a night
      {"三块五个", ""},  // three pieces, five of them
      {"一块半", "一块半[0,2] 1.5 Chinese yuan CNY"},
      {"一元零五分", "一元零五分[0,4] 1.05 Chinese yuan CNY"},
      // Sub-units only fall: 分 cannot come back to 角.
      {"五元三分四角", "五元三分[0,3] 5.03 Chinese yuan CNY"},
      {"8亿元人民币", "8亿元人民币[0,5] 800000000 Chinese yuan CNY"},
      {"人民币 8千元", "人民币 8千元[0,6] 8000 Chinese yuan CNY"},
  });
}

// A digit after 块 or 毛 counts tenths of it; sub-units with no main unit
// before them combine into an amount of the main currency.
TEST_F(CurrencyModelTest, ColloquialAmounts) {
  check({
      {"两块二毛五", "两块二毛五[0,4] 2.25 Chinese yuan CNY"},
      {"一块两毛五", "一块两毛五[0,4] 1.25 Chinese yuan CNY"},
      {"五块五毛五", "五块五毛五[0,4] 5.55 Chinese yuan CNY"},
      {"两块二毛五一斤", "两块二毛五[0,4] 2.25 Chinese yuan CNY"},
      {"五块五毛钱", "五块五毛钱[0,4] 5.5 Chinese yuan CNY"},
      {"三毛五", "三毛五[0,2] 0.35 Chinese yuan CNY"},
      {"三毛五分钱", "三毛五分钱[0,4] 0.35 Chinese yuan CNY"},
      {"一角二分", "一角二分[0,3] 0.12 Chinese yuan CNY"},
      // One sub-unit alone stays in its own unit.
      {"三角钱", "三角钱[0,2] 3 Jiao"},
      {"五毛钱", "五毛钱[0,2] 5 Jiao"},
      {"三毛", ""},                 // a pen name as often
      {"三毛五本书", ""},           // five books by 三毛
      {"三分半钟", ""},
      {"百元大钞", "百元[0,1] 100 Chinese yuan CNY"},
      {"成了万元户", "万元[2,3] 10000 Chinese yuan CNY"},
      {"百万元大奖", "百万元[0,2] 1000000 Chinese yuan CNY"},
      {"千元机", "千元[0,1] 1000 Chinese yuan CNY"},
      {"几百元", ""},               // some hundreds
      {"上万元", ""},
      {"数以万元计", ""},
  });
}

// Cantonese counts Hong Kong money in 蚊 (dollars), 毫 (ten cents) and 仙 (cents).
TEST_F(CurrencyModelTest, CantoneseMoney) {
  check({
      {"十蚊", "十蚊[0,1] 10 Hong Kong dollar HKD"},
      {"呢个五十蚊", "五十蚊[2,4] 50 Hong Kong dollar HKD"},
      {"两蚊五毫", "两蚊五毫[0,3] 2.5 Hong Kong dollar HKD"},
      {"两蚊五", "两蚊五[0,2] 2.5 Hong Kong dollar HKD"},
      {"三蚊半", "三蚊半[0,2] 3.5 Hong Kong dollar HKD"},
      {"十蚊八蚊", "十蚊[0,1] 10 Hong Kong dollar HKD | 八蚊[2,3] 8 Hong Kong dollar HKD"},
      {"俾五毫", "五毫[1,2] 50 Cent"},      // ten cents to a 毫
      {"五毫子", "五毫子[0,2] 50 Cent"},
      {"五十仙", "五十仙[0,2] 50 Cent"},
      {"五毫", ""},                          // as often three millimetres
      {"五毫米", ""},
      {"毫不犹豫", ""},
      {"三只蚊子", ""},
      {"十蚊子", ""},
      {"神仙", ""},
      {"八仙过海", ""},
      {"八仙", ""},
      {"七仙女", ""},
      {"水仙", ""},
  });
}

TEST_F(CurrencyModelTest, TraditionalNames) {
  check({
      {"三圓錢", "三圓錢[0,2] 3 Chinese yuan CNY"},
      {"一百日圓", "一百日圓[0,3] 100 Japanese yen JPY"},
      {"五十紐幣", "五十紐幣[0,3] 50 New Zealand dollar NZD"},
      {"三千盧比", "三千盧比[0,3] 3000 Rupee"},
      {"十萬德國馬克", "十萬德國馬克[0,5] 100000 German mark DEM"},
  });
}

TEST_F(CurrencyModelTest, SymbolsAndBareNames) {
  check({
      {"选一个，$20，300美圆, ￥300, ok?",
       "$20[4,6] 20 Dollar | 300美圆[8,12] 300 United States dollar USD | ￥300[15,18] 300 Chinese yuan CNY"},
      {"HK$5", "hk$5[0,3] 5 Hong Kong dollar HKD"},
      {"USD 100", "usd 100[0,6] 100 United States dollar USD"},
      {"售价5 CHF", "5 chf[2,6] 5 Swiss franc CHF"},
      {"升级到 PHP 7 之后", ""},   // a language version
      {"try 5 times", ""},
      {"人民币 美元", "人民币[0,2] null Chinese yuan CNY | 美元[4,5] null United States dollar USD"},
      {"4人民币 5美元", "4人民币[0,3] 4 Chinese yuan CNY | 5美元[5,7] 5 United States dollar USD"},
      {"美元汇率上涨", "美元[0,1] null United States dollar USD"},
      // A name before a bare number is no amount: the number is a year count.
      {"人民币5年来首次贬值", "人民币[0,2] null Chinese yuan CNY"},
      {"每股$1,000", "$1,000[2,7] 1000 Dollar"},
  });
}

// 块 counts pieces, 元 counts unknowns and opens words, 角 and 分 are angles,
// minutes and points: none of these is money.
TEST_F(CurrencyModelTest, NotMoney) {
  check({
      {"五角大楼宣布了作战计划", ""},
      {"标准普尔指数下降", ""},
      {"画一个三角形", ""},
      {"五角星", ""},
      {"一元二次方程", ""},
      {"二元一次方程组", ""},
      {"一元运算符和二元运算符", ""},
      {"统一元数据格式", ""},
      {"金木水火土五元素", ""},
      {"多元化发展", ""},
      {"三块石头", ""},
      {"一块蛋糕", ""},
      {"我们一块儿去", ""},
      {"我们在一块。", ""},          // together
      {"一元复始，万象更新", ""},
      {"三点五分", ""},
      {"得了三分", ""},
      {"三分之一", ""},
      {"买了三块五花肉", ""},  // three pieces of pork belly
      {"发议时，订单号 A202107211321363588510367 可用作", ""},
      {"几十块钱", ""},
      {"返回一元二项式分布的概率", ""},
      {"以下是一元和二元运算符的完整列表", ""},
      {"也可插入用户定义二元命令", ""},
      {"对于附加元素，使用「插入」菜单", ""},
      {"此多重域的第二块", ""},
      {"一毛不拔", ""},
      {"两个人", ""},
      {"十分重要", ""},
      {"一分钱一分货", ""},
  });
}

// A currency named, or written as a symbol or code, before the number: every
// form of each currency with Arabic and Chinese numbers; and the numbers that go
// on to count something else.
TEST_F(CurrencyModelTest, CurrencyBeforeTheNumber) {
  struct Named {
    const char* form;
    const char* unit;
  };
  const std::vector<Named> named = {
      {"人民币", "Chinese yuan CNY"}, {"人民幣", "Chinese yuan CNY"}, {"港币", "Hong Kong dollar HKD"},
      {"港元", "Hong Kong dollar HKD"}, {"美金", "United States dollar USD"}, {"美元", "United States dollar USD"},
      {"欧元", "Euro EUR"}, {"日元", "Japanese yen JPY"}, {"英镑", "British pound GBP"},
      {"新台币", "New Taiwan dollar TWD"}, {"澳门币", "Macau Pataca MOP"}, {"RMB ", "Chinese yuan CNY"},
      {"HKD ", "Hong Kong dollar HKD"}, {"AUD ", "Australian dollar AUD"}, {"RMB", "Chinese yuan CNY"},
      {"USD", "United States dollar USD"}, {"EUR", "Euro EUR"}, {"¥", "Chinese yuan CNY"},
      {"￥", "Chinese yuan CNY"}, {"$", "Dollar"}, {"HK$", "Hong Kong dollar HKD"}, {"US$", "United States dollar USD"},
      {"€", "Euro EUR"}, {"£", "British pound GBP"}};
  const std::vector<std::pair<std::string, std::string>> numbers = {{"250", "250"}, {"1,200.50", "1200.5"}};
  for (const Named& n : named)
    for (const auto& [number, value] : numbers)
      for (const char* after : {"", "。", "左右"}) {
        const std::string amount = std::string(n.form) + number;
        const std::string input = "一共" + amount + after;
        std::u32string lowered = text::from_utf8(amount);
        for (char32_t& c : lowered) c = c < 128 ? static_cast<char32_t>(std::tolower(static_cast<int>(c))) : c;
        const std::string expected = text::to_utf8(lowered) + "[2," + std::to_string(1 + lowered.size()) + "] " + value + " " + n.unit;
        SCOPED_TRACE(input);
        EXPECT_EQ(debug_string(model_->parse(text::from_utf8(input))), expected);
      }
  check({
      {"港币 100", "港币 100[0,5] 100 Hong Kong dollar HKD"},
      {"订单号A202107", ""},      // letters and digits of a code
      {"充值100rmb", "100rmb[2,7] 100 Chinese yuan CNY"},  // codes after a number in any case
      {"20usd一个月", "20usd[0,4] 20 United States dollar USD"},
      {"busd100", ""},
      {"美金五十", "美金五十[0,3] 50 United States dollar USD"},
      {"港币100元", "港币100元[0,5] 100 Hong Kong dollar HKD"},   // 元 counts the currency named
      {"美金五十块", "美金五十块[0,4] 50 United States dollar USD"},
      {"每天增加12元港币的车费", "12元港币[4,8] 12 Hong Kong dollar HKD"},  // and after it
      {"人民币5年来首次贬值", "人民币[0,2] null Chinese yuan CNY"},  // years
      {"美元10%的涨幅", "美元[0,1] null United States dollar USD"},
      {"美元三连涨", "美元[0,1] null United States dollar USD"},
      {"欧元1999年诞生", "欧元[0,1] null Euro EUR"},
      // 李四, 王五: a surname and a digit are a person, not an amount.
      {"李四人民币", "人民币[2,4] null Chinese yuan CNY"},
      {"王五美元", "美元[2,3] null United States dollar USD"},
      {"五美元", "五美元[0,2] 5 United States dollar USD"},
      {"1万-2万元", "2万元[3,5] 20000 Chinese yuan CNY"},  // a range's dash is no minus
  });
}

// 角, 毛 and 分 alone after a number where money is talked about; elsewhere
// they are corners, a writer, scores and minutes.
TEST_F(CurrencyModelTest, SubUnitsAlone) {
  check({
      {"找了我三毛", "三毛[3,4] 3 Jiao"},
      {"找了我四角", "四角[3,4] 4 Jiao"},
      {"这支笔卖两毛，那支三毛。", "两毛[4,5] 2 Jiao | 三毛[9,10] 3 Jiao"},
      {"买菜花了八毛", "八毛[4,5] 8 Jiao"},
      {"找你五分", "五分[2,3] 5 Fen"},
      {"”“７角多", "7角[2,3] 7 Jiao"},         // some more than seven jiao: money with no cue
      {"三毛多少岁", ""},
      {"不过块八毛的", ""},                   // a yuan or so
      {"一张邮票八分", "八分[4,5] 8 Fen"},
      {"三毛", ""},
      {"四角", ""},
      {"三毛的书卖了十块钱", "十块钱[6,8] 10 Chinese yuan CNY"},  // the writer
      {"桌子的四角，花了一百元", "一百元[8,10] 100 Chinese yuan CNY"},
      {"他考了九十分，奖励十块钱", "十块钱[9,11] 10 Chinese yuan CNY"},
      {"得了三分，奖励十块钱", "十块钱[7,9] 10 Chinese yuan CNY"},
      {"三点五分付的钱", ""},
      {"花了五分钟买东西", ""},
      {"客房硬件评价3.5分", ""},   // a rating: no coin counts in halves
      {"用户评价只有2分", ""},
      {"五元三分四角", "五元三分[0,3] 5.03 Chinese yuan CNY"},  // sub-units only fall
  });
}

// Hong Kong money as said in Cantonese: 個 counts dollars when cents follow it.
TEST_F(CurrencyModelTest, HongKongDollarsWithCents) {
  check({
      {"八個半", "八個半[0,2] 8.5 Hong Kong dollar HKD"},
      {"兩個三", "兩個三[0,2] 2.3 Hong Kong dollar HKD"},
      {"十個二毫五", "十個二毫五[0,4] 10.25 Hong Kong dollar HKD"},
      {"呢個幾多錢？八個半", "八個半[6,8] 8.5 Hong Kong dollar HKD"},
      {"俾咗两个五", "两个五[2,4] 2.5 Hong Kong dollar HKD"},  // 个 with a Cantonese cue
      {"兩蚊五毫", "兩蚊五毫[0,3] 2.5 Hong Kong dollar HKD"},
      {"两个半小时", ""},
      {"還剩八個半小時", ""},
      {"這兩個半", ""},
      {"买了八个半", ""},          // eight and a half of something
      {"買咗两个三明治", ""},
      {"兩個", ""},
  });
}

// Place names and fixed terms hold a numeral and 元 but no money.
TEST_F(CurrencyModelTest, NamesAreNotMoney) {
  check({
      {"三元里", ""},
      {"去三元里花了三元", "三元[6,7] 3 Chinese yuan CNY"},
      {"三元桥", ""},
      {"全国两会", ""},
  });
}

// Spreadsheet references and number formats put $ and € before digits.
TEST_F(CurrencyModelTest, ReferencesAreNotMoney) {
  check({
      {"返回 $Sheet3.$D$2", ""},
      {"绝对引用 ($A$1)", ""},
      {"列号采用相对引用(A$1)", ""},
      {"区域是 \"$Sheet1.$B$3:$B$14\"", ""},
      {"例如「[$€-407]」表示德国区域", ""},
      {"[$-0D0741E]", ""},
  });
}

}  // namespace
}  // namespace tavin::zh
