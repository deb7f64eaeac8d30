<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Alert</name>
    <message>
        <source>🚨 BUDGET EXCEEDED</source>
        <translation>🚨 已超出预算</translation>
    </message>
    <message>
        <source>You have used your entire purchased amount.</source>
        <translation>您已用完全部购买金额。</translation>
    </message>
    <message>
        <source>⚠️ High Usage Warning</source>
        <translation>⚠️ 用量过高警告</translation>
    </message>
    <message>
        <source>You are very close to your limit.</source>
        <translation>您已非常接近预算上限。</translation>
    </message>
    <message>
        <source>⚠️ Approaching limit</source>
        <translation>⚠️ 即将达到预算上限</translation>
    </message>
    <message>
        <source>You have used %1% of your purchased amount (%2 zone).</source>
        <translation>您已使用购买金额的 %1%（%2区间）。</translation>
    </message>
</context>
<context>
    <name>Boxes</name>
    <message>
        <source>Token not remembered</source>
        <translation>API 密钥未保存</translation>
    </message>
    <message>
        <source>Welcome to Quillmere</source>
        <translation>欢迎使用 Quillmere</translation>
    </message>
    <message>
        <source>Enter your DeepSeek username and API token, then set Amount Bought to your total spend in $ (USD) or your currency.

Hit Save &amp; Fetch Live Balance to begin tracking your usage.</source>
        <translation>请输入您的 DeepSeek 用户名和 API 密钥，然后将“购买金额”设为您的总支出，以 $（美元）或您所用的货币计。

点击“保存并获取实时余额”即可开始跟踪用量。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>余额</translation>
    </message>
    <message>
        <source>No password store is available on this desktop, so your API token is kept only while Quillmere is open. You will need to enter it again after closing.</source>
        <translation>此桌面没有可用的密码存储，您的 API 密钥只在 Quillmere 运行期间保留，关闭程序后需要重新输入。</translation>
    </message>
    <message>
        <source>Amount Bought</source>
        <translation>购买金额</translation>
    </message>
    <message>
        <source>Remember to enter your total spend in the Amount Bought field for full setup.

Use $ (USD) or your own currency, e.g. 15.00.</source>
        <translation>请在“购买金额”一栏填写您的总支出，以完成设置。

可使用 $（美元）或您自己的货币，例如 15.00。</translation>
    </message>
    <message>
        <source>Amount Bought must be positive; Output/Cache shares and threshold must be 0-100.</source>
        <translation>购买金额必须大于 0；输出占比、缓存命中占比和提醒阈值必须在 0 到 100 之间。</translation>
    </message>
    <message>
        <source>Username and Token are required.</source>
        <translation>请填写用户名和 API 密钥。</translation>
    </message>
    <message>
        <source>API Key Error</source>
        <translation>API 密钥错误</translation>
    </message>
    <message>
        <source>Key valid, but the live balance could not be fetched. Starting from your allocation.</source>
        <translation>API 密钥有效，但无法获取实时余额。将以购买金额作为起点。</translation>
    </message>
</context>
<context>
    <name>Dashboard</name>
    <message>
        <source>Usage meter</source>
        <translation>用量条</translation>
    </message>
    <message>
        <source>Meter zones</source>
        <translation>用量区间</translation>
    </message>
    <message>
        <source>Budget alert</source>
        <translation>预算提醒</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>🔄 Refresh Live Balance</source>
        <translation>🔄 刷新实时余额</translation>
    </message>
    <message>
        <source>Refresh Live Balance</source>
        <translation>刷新实时余额</translation>
    </message>
    <message>
        <source>🆕 New Session</source>
        <translation>🆕 开始新一轮</translation>
    </message>
    <message>
        <source>New Session</source>
        <translation>开始新一轮</translation>
    </message>
    <message>
        <source>⚙️ Settings</source>
        <translation>⚙️ 设置</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Last updated: %1  |  session from $%2  |  bought: $%3  |  %4 @ $%5/M</source>
        <translation>最后更新：%1  |  本轮起始 $%2  |  购买金额 $%3  |  %4 @ $%5/M</translation>
    </message>
    <message>
        <source>Initial Spend</source>
        <translation>初始金额</translation>
    </message>
    <message>
        <source>Live Balance</source>
        <translation>实时余额</translation>
    </message>
    <message>
        <source>Est. Tokens Used Overall</source>
        <translation>累计 Token 用量（估算）</translation>
    </message>
    <message>
        <source>Amount Used This Session</source>
        <translation>本轮支出</translation>
    </message>
    <message>
        <source>Est. Tokens Used This Session</source>
        <translation>本轮 Token 用量（估算）</translation>
    </message>
    <message>
        <source>Effective Rate</source>
        <translation>综合费率</translation>
    </message>
    <message>
        <source>GREEN</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>CYAN</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>ORANGE</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>RED</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>正在刷新…</translation>
    </message>
    <message>
        <source>💳 Balance rose by %1 — a top-up?</source>
        <translation>💳 余额增加了 %1——是充值吗？</translation>
    </message>
    <message>
        <source>Top-up</source>
        <translation>充值</translation>
    </message>
    <message>
        <source>Add to Amount Bought</source>
        <translation>计入购买金额</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>暂不</translation>
    </message>
</context>
<context>
    <name>Forecast</name>
    <message>
        <source>%1/h</source>
        <translation>%1/小时</translation>
    </message>
    <message>
        <source>%1 d %2 h</source>
        <translation>%1 天 %2 小时</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 小时 %2 分钟</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>not enough data yet</source>
        <translation>暂无足够数据</translation>
    </message>
    <message>
        <source>no spend over the last %1</source>
        <translation>最近 %1 内没有支出</translation>
    </message>
    <message>
        <source>nothing left at %1</source>
        <translation>按 %1 计，余额已用尽</translation>
    </message>
    <message>
        <source>more than 90 days left at %1</source>
        <translation>按 %1 计，可用 90 天以上</translation>
    </message>
    <message>
        <source>≈ %1 left at %2</source>
        <translation>按 %2 计，约可用 %1</translation>
    </message>
    <message>
        <source>no recent data</source>
        <translation>近期无数据</translation>
    </message>
    <message>
        <source>nothing left</source>
        <translation>余额已用尽</translation>
    </message>
    <message>
        <source>more than 90 days left</source>
        <translation>可用 90 天以上</translation>
    </message>
    <message>
        <source>≈ %1 left</source>
        <translation>约可用 %1</translation>
    </message>
</context>
<context>
    <name>Header</name>
    <message>
        <source>Quillmere logo</source>
        <translation>Quillmere 标志</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>运行中</translation>
    </message>
    <message>
        <source>Inactive</source>
        <translation>未启用</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>✅ Verified</source>
        <translation>✅ 已验证</translation>
    </message>
    <message>
        <source>← Back</source>
        <translation>← 返回</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>USAGE</source>
        <translation>用量</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>Balance and daily spend</source>
        <translation>余额与每日支出</translation>
    </message>
    <message>
        <source>d MMM HH:mm</source>
        <translation>M月d日 HH:mm</translation>
    </message>
    <message>
        <source>%1 · %2 spent</source>
        <translation>%1 · 支出 %2</translation>
    </message>
    <message>
        <source>d MMM</source>
        <translation>M月d日</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>余额</translation>
    </message>
    <message>
        <source>Spend per day</source>
        <translation>每日支出</translation>
    </message>
    <message>
        <source>No readings yet</source>
        <translation>暂无数据</translation>
    </message>
    <message>
        <source>Quillmere — History</source>
        <translation>Quillmere — 历史记录</translation>
    </message>
    <message>
        <source>7 days</source>
        <translation>7 天</translation>
    </message>
    <message>
        <source>30 days</source>
        <translation>30 天</translation>
    </message>
    <message>
        <source>Readings in %1 are left out: this chart is in %2.</source>
        <translation>以 %1 计价的记录未计入：本图表以 %2 计价。</translation>
    </message>
    <message numerus="yes">
        <source>%n days, spent %1</source>
        <translation>
            <numerusform>%n 天，支出 %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Forecast: %1</source>
        <translation>预计：%1</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>Key valid (balance fetch failed)</source>
        <translation>API 密钥有效（余额获取失败）</translation>
    </message>
    <message>
        <source>Key valid (no balance info)</source>
        <translation>API 密钥有效（无余额信息）</translation>
    </message>
    <message>
        <source>Valid</source>
        <translation>有效</translation>
    </message>
    <message>
        <source>Invalid or expired API key</source>
        <translation>API 密钥无效或已过期</translation>
    </message>
    <message>
        <source>API error: HTTP %1</source>
        <translation>API 错误：HTTP %1</translation>
    </message>
    <message>
        <source>Network error - check your internet connection</source>
        <translation>网络错误，请检查您的网络连接</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Currency</source>
        <translation>货币</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Calibrated rate: $%1/M — locked (matches your dashboard)</source>
        <translation>校准费率：$%1/M（已锁定，与控制台一致）</translation>
    </message>
    <message>
        <source>%1 tokens · $%2 top-ups · Overall tracks your dashboard live</source>
        <translation>%1 Token · 充⁠值 $%2 · 累⁠计⁠用⁠量⁠实⁠时⁠跟⁠随⁠控⁠制⁠台</translation>
    </message>
    <message>
        <source>Effective rate: $%1/M (per your shares)</source>
        <translation>综合费率：$%1/M（按您的占比）</translation>
    </message>
    <message>
        <source>%1 docs (off-peak): in $%2 · hit $%3 · out $%4 · peak 2x</source>
        <translation>%1 官⁠方⁠价⁠（⁠优⁠惠⁠时⁠段⁠）⁠：⁠输⁠入 $%2 · 缓⁠存⁠命⁠中 $%3 · 输⁠出 $%4 · 高⁠峰⁠时⁠段 2&#xa0;倍</translation>
    </message>
    <message>
        <source>💾 Save &amp; Fetch Live Balance</source>
        <translation>💾 保存并获取实时余额</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>正在验证…</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>API Token</source>
        <translation>API 密钥</translation>
    </message>
    <message>
        <source>Amount Bought</source>
        <translation>购买金额</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Output %</source>
        <translation>输出占比 %</translation>
    </message>
    <message>
        <source>Cache Hit %</source>
        <translation>缓存命中占比 %</translation>
    </message>
    <message>
        <source>Calibration (optional) — match your DeepSeek dashboard</source>
        <translation>校准（可选）：与 DeepSeek 控制台数据对齐</translation>
    </message>
    <message>
        <source>Dashboard Tokens</source>
        <translation>控制台 Token 用量</translation>
    </message>
    <message>
        <source>Total Top-ups ($)</source>
        <translation>充值总额（$）</translation>
    </message>
    <message>
        <source>Alert Threshold</source>
        <translation>提醒阈值</translation>
    </message>
    <message>
        <source>Hermes Dashboard URL (blank = off)</source>
        <translation>Hermes 仪表盘地址（留空则不监控）</translation>
    </message>
    <message>
        <source>Bar = % of Amount Bought consumed (bought − live). Session metrics restore after a widget restart; they reset when Hermes shuts down, its session ends, or via New Session.</source>
        <translation>用量条 = 购买金额已用去的百分比（购买金额 − 实时余额）。本轮数据在程序重启后恢复；Hermes 关闭、其会话结束或点击“开始新一轮”时清零。</translation>
    </message>
    <message>
        <source>💡 Scroll the mouse wheel over the dashboard to adjust transparency (35-100%).</source>
        <translation>💡 在仪表盘上滚动鼠标滚轮可调节透明度（35%–100%）。</translation>
    </message>
    <message>
        <source>Save &amp; Fetch Live Balance</source>
        <translation>保存并获取实时余额</translation>
    </message>
    <message>
        <source>🌐 Check Balance in Browser</source>
        <translation>🌐 在浏览器中查看余额</translation>
    </message>
    <message>
        <source>Check Balance in Browser</source>
        <translation>在浏览器中查看余额</translation>
    </message>
    <message>
        <source>← Back to Dashboard</source>
        <translation>← 返回仪表盘</translation>
    </message>
    <message>
        <source>Back to Dashboard</source>
        <translation>返回仪表盘</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>not set up</source>
        <translation>尚未设置</translation>
    </message>
    <message>
        <source>%1 left of %2</source>
        <translation>剩余 %1 / 共 %2</translation>
    </message>
    <message>
        <source>%1 % used</source>
        <translation>已用 %1%</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>Quillmere — account not verified</source>
        <translation>Quillmere — 账户未验证</translation>
    </message>
    <message>
        <source>Quillmere — not set up yet</source>
        <translation>Quillmere — 尚未设置</translation>
    </message>
    <message>
        <source>offline since %1</source>
        <translation>自 %1 起离线</translation>
    </message>
    <message>
        <source>updated %1</source>
        <translation>最后更新：%1</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>Refresh now</source>
        <translation>立即刷新</translation>
    </message>
    <message>
        <source>New Session</source>
        <translation>开始新一轮</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Open DeepSeek usage page</source>
        <translation>打开 DeepSeek 用量页面</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Quillmere — %1 left of %2 (%3 % used)</source>
        <translation>Quillmere — 剩余 %1 / 共 %2（已用 %3%）</translation>
    </message>
    <message>
        <source>Quillmere cannot start at login from this folder: its path holds a line break, a tab or another control character, which a login entry cannot hold. Move Quillmere to another folder to start it at login.</source>
        <translation>Quillmere 无法从此文件夹在登录时启动：其路径含有换行符、制表符或其他控制字符，登录项无法容纳这些字符。请将 Quillmere 移到其他文件夹，以便在登录时启动。</translation>
    </message>
    <message>
        <source>Quillmere cannot start at login from this folder: its path holds a percent sign, which desktops refuse in a login entry. Move Quillmere to another folder to start it at login.</source>
        <translation>Quillmere 无法从此文件夹在登录时启动：其路径含有百分号，桌面环境会拒绝这样的登录项。请将 Quillmere 移到其他文件夹，以便在登录时启动。</translation>
    </message>
    <message>
        <source>Quillmere cannot start at login from this folder: its path holds characters that are not UTF-8, which a login entry cannot hold. Move Quillmere to another folder to start it at login.</source>
        <translation>Quillmere 无法从此文件夹在登录时启动：其路径含有非 UTF-8 字符，登录项无法容纳这些字符。请将 Quillmere 移到其他文件夹，以便在登录时启动。</translation>
    </message>
    <message>
        <source>Quillmere could not write its login entry %1: %2

Start at login is unchanged.</source>
        <translation>Quillmere 无法写入其登录项 %1：%2

“登录时启动”保持不变。</translation>
    </message>
    <message>
        <source>Quillmere could not remove its login entry %1: %2

Start at login is unchanged.</source>
        <translation>Quillmere 无法删除其登录项 %1：%2

“登录时启动”保持不变。</translation>
    </message>
    <message>
        <source>d MMM HH:mm</source>
        <translation>M月d日 HH:mm</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>周一</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>周二</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>周三</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>周四</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>周五</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>周六</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>周日</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>weekday and time</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Quillmere&apos;s dashboard offers to add it to Amount Bought.</source>
        <translation>Quillmere 的仪表盘可将其计入购买金额。</translation>
    </message>
    <message>
        <source>⛔ Account cannot make calls</source>
        <translation>⛔ 账户无法调用 API</translation>
    </message>
    <message>
        <source>DeepSeek says this account cannot make API calls at the moment.</source>
        <translation>DeepSeek 表示该账户目前无法调用 API。</translation>
    </message>
    <message>
        <source>⏳ About %1 h of balance left</source>
        <translation>⏳ 余额约可再用 %1 小时</translation>
    </message>
    <message>
        <source>At %1 the %2 left runs out around %3.</source>
        <translation>按 %1 计，剩余的 %2 将在 %3 左右用尽。</translation>
    </message>
    <message>
        <source>account cannot make calls</source>
        <translation>账户无法调用 API</translation>
    </message>
    <message>
        <source>paid %1 + granted %2</source>
        <translation>充值 %1 + 赠送 %2</translation>
    </message>
    <message>
        <source>read %1 · offline since %2</source>
        <translation>读取于 %1 · 自 %2 起离线</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Dashboard</source>
        <translation>仪表盘</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Made with care by the Quillmere contributors</source>
        <translation>由 Quillmere 贡献者用心打造</translation>
    </message>
</context>
</TS>
